// The list's rules kept by the recording view, which the scan tests read the report from,
// as every window keeps them (the same cases run against both windows' tests).
#include <gtest/gtest.h>

#include <vector>

#include "RecordingView.h"
#include "ViewConformance.h"

namespace tarnovel::testing {
namespace {

TEST(ViewConformance, TheRecordingViewShowsWhatTheRulesLetThrough) {
    for (const ConformanceCase& conformance : ConformanceCases()) {
        SCOPED_TRACE(std::string(conformance.name));
        RecordingView view;
        Apply(view, conformance.calls);
        EXPECT_EQ(std::vector<ShownRow>(view.shown.rows.begin(), view.shown.rows.end()),
                  conformance.rows);
        EXPECT_EQ(view.shown.refusals, conformance.refusals);
    }
}

}  // namespace
}  // namespace tarnovel::testing
