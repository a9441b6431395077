#include <gtest/gtest.h>

#include <string>

#include "velm/velm.h"

namespace {

// Modules may register formats after others have looked tables up; what was
// handed out must stay valid.
TEST(FormatRegistry, TablesAndNamesStayValidAsFormatsAreAdded)
{
    format_proc_table slots{};
    const int first = velm_register_format("test:first", &slots);
    ASSERT_GE(first, 0);
    const format_proc_table *table = velm_find_format_proc_table(first);
    const char *name = velm_find_format_name(first);
    for (int k = 0; k < 200; ++k)
        ASSERT_GE(velm_register_format(("test:later " + std::to_string(k)).c_str(), &slots), 0);
    EXPECT_EQ(velm_find_format_proc_table(first), table);
    EXPECT_STREQ(name, "test:first");
    EXPECT_EQ(velm_find_format_id("test:first"), first);
    EXPECT_EQ(velm_find_format_proc_table(velm_get_number_of_formats()), nullptr);
    EXPECT_EQ(velm_find_format_proc_table(-1), nullptr);
}

} // namespace
