/* A seed executable holding, as a program would, the texts some checks look for: 8-bit in
   its data, 16-bit where Windows' wide calls take them. */
#include <stdio.h>
#include <wchar.h>

static const char runtime[] = "MSVBVM60.DLL";
static const wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
static const char login[] = "/config/login?";

int main(void) {
    printf("%s %ls %s\n", runtime, runKey, login);
    return 0;
}
