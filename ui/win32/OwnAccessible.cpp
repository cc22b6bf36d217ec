#include "OwnAccessible.h"

#include <commctrl.h>

#include <string>

namespace {

// What a link's default action is called, as Windows calls it for its own links.
constexpr wchar_t kJump[] = L"Jump";

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The system's client object of the window, asked everything but what the window gives
// otherwise.
class OwnAccessible final : public IAccessible {
  public:
    OwnAccessible(IAccessible* inner, HWND window, OwnAccessibility own)
        : inner_(inner), window_(window), own_(own) {}
    OwnAccessible(const OwnAccessible&) = delete;
    OwnAccessible& operator=(const OwnAccessible&) = delete;

    // ---- IUnknown: other interfaces (the children's enumerator, the window) are the
    // system object's own.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
            IsEqualIID(iid, __uuidof(IAccessible))) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return inner_->QueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&references_);
        if (left == 0) {
            inner_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // ---- The role
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) {
            return E_INVALIDARG;
        }
        if (IsSelf(child) || IsRow(child)) {
            ::VariantInit(role);
            role->vt = VT_I4;
            role->lVal = IsSelf(child) ? own_.role : ROLE_SYSTEM_LISTITEM;
            return S_OK;
        }
        return inner_->get_accRole(child, role);
    }

    // ---- A list's rows: its children, the focused one its focus
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (own_.rowNameColumns == 0) {
            return inner_->get_accChildCount(count);
        }
        if (count == nullptr) {
            return E_INVALIDARG;
        }
        *count = static_cast<long>(::SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (own_.rowNameColumns == 0 || ::GetFocus() != window_) {
            return inner_->get_accFocus(focus);
        }
        if (focus == nullptr) {
            return E_INVALIDARG;
        }
        const auto row = static_cast<long>(
            ::SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        ::VariantInit(focus);
        focus->vt = VT_I4;
        focus->lVal = row >= 0 ? row + 1 : CHILDID_SELF;
        return S_OK;
    }

    // ---- A row's name
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsRow(child)) {
            return inner_->get_accName(child, name);
        }
        if (name == nullptr) {
            return E_INVALIDARG;
        }
        std::wstring reading;
        for (int column = 0; column < 32; ++column) {
            if ((own_.rowNameColumns & (1U << static_cast<unsigned>(column))) == 0) {
                continue;
            }
            std::wstring text(1024, L'\0');
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = text.data();
            item.cchTextMax = static_cast<int>(text.size());
            text.resize(static_cast<std::size_t>(::SendMessageW(window_, LVM_GETITEMTEXTW,
                                                                static_cast<WPARAM>(child.lVal - 1),
                                                                reinterpret_cast<LPARAM>(&item))));
            if (!text.empty()) {
                reading += reading.empty() ? text : L", " + text;
            }
        }
        *name = ::SysAllocStringLen(reading.data(), static_cast<UINT>(reading.size()));
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // ---- A link's state and action
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const HRESULT result = inner_->get_accState(child, state);
        if (SUCCEEDED(result) && IsSelf(child) && state->vt == VT_I4) {
            if (own_.link) {
                state->lVal |= STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE;
            }
            // The list lets several rows be selected, with Shift and Ctrl.
            if (own_.rowNameColumns != 0) {
                state->lVal |= STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE;
            }
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (own_.link && IsSelf(child)) {
            if (action == nullptr) {
                return E_INVALIDARG;
            }
            *action = ::SysAllocString(kJump);
            return *action != nullptr ? S_OK : E_OUTOFMEMORY;
        }
        return inner_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (own_.link && IsSelf(child)) {
            // Posted: the reader's call returns before the shell is asked.
            ::PostMessageW(::GetParent(window_), WM_COMMAND,
                           MAKEWPARAM(::GetDlgCtrlID(window_), STN_CLICKED),
                           reinterpret_cast<LPARAM>(window_));
            return S_OK;
        }
        return inner_->accDoDefaultAction(child);
    }

    // ---- Everything else as the system's object answers it
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return inner_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return inner_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return inner_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        return inner_->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return inner_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return inner_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return inner_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return inner_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return inner_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return inner_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return inner_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return inner_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return inner_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return inner_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return inner_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return inner_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return inner_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return inner_->put_accValue(child, value);
    }

  private:
    ~OwnAccessible() = default;
    // A row of a list, numbered from 1.
    [[nodiscard]] bool IsRow(const VARIANT& child) const {
        return own_.rowNameColumns != 0 && child.vt == VT_I4 && child.lVal > CHILDID_SELF;
    }

    IAccessible* inner_;
    HWND window_;
    OwnAccessibility own_;
    LONG references_ = 1;
};

}  // namespace

LRESULT OwnAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, OwnAccessibility own) {
    if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
        return 0;
    }
    IAccessible* inner = nullptr;
    if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&inner)))) {
        return 0;
    }
    auto* object = new OwnAccessible(inner, window, own);
    // The result holds a reference of its own; ours goes.
    const LRESULT result = ::LresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return result;
}
