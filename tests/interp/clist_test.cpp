// Index lists: lengths, positions, bounds, compression, sub-selection and
// the printed form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "velm/velm.h"

namespace {

// Lets unique_ptr release lists through clist_free, so tests that end early at a failed check
// don't leak them.
struct list_deleter {
    void operator()(clist *list) const { clist_free(list); }
};
using list_ptr = std::unique_ptr<clist, list_deleter>;

list_ptr make_list(std::initializer_list<std::pair<int32_t, int32_t>> nodes)
{
    // A pair whose second member is the marker below adds a point, any other a range.
    list_ptr list(clist_new());
    // Nodes are appended in the order given. A bound of -1 is passed on unchanged and leaves that
    // side of the range open.
    for (auto [start, end] : nodes) {
        if (end == INT32_MIN)
            clist_append_point(list.get(), start);
        else
            clist_append_range(list.get(), start, end);
    }
    return list;
}

// -1 is taken as the mark of an open bound, so the marker for a point has to be another value that
// no range here uses.
constexpr int32_t point = INT32_MIN;

std::vector<int32_t> expand(const clist *list)
{
    // The array belongs to the caller and is released with free. clist_expand can return null (see
    // HugeRangeDoesNotWrapAround), so this helper suits short lists.
    int32_t *raw = clist_expand(list);
    std::vector<int32_t> positions(raw, raw + clist_length(list));
    free(raw);
    return positions;
}

std::string printed(const clist *list)
{
    testing::internal::CaptureStdout();
    clist_pprint(list);
    return testing::internal::GetCapturedStdout();
}

TEST(Clist, OpenRangeTakesDefaults)
{
    list_ptr list = make_list({{-1, -1}});
    // Defaults fill in the open sides when the list is evaluated, here as 0 to 9 inclusive, which
    // is 10 positions. The nodes themselves don't change, so the printed form still shows dashes.
    clist_set_defaults(list.get(), 0, 9);
    EXPECT_EQ(clist_length(list.get()), 10);
    EXPECT_EQ(clist_min(list.get()), 0);
    EXPECT_EQ(clist_max(list.get()), 9);
    EXPECT_EQ(printed(list.get()), "{-:-}\n");
    // Start values that are no valid result, to show that both bounds are written.
    int32_t start = -5, end = -5;
    EXPECT_EQ(clist_range(list.get(), &start, &end), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 9);

    clist_reset_defaults(list.get());
    // Without defaults an open bound has no value again, and -1 is reported.
    EXPECT_EQ(clist_min(list.get()), -1);
    EXPECT_EQ(clist_max(list.get()), -1);
}

TEST(Clist, RangeOnlyForASingleRangeNode)
{
    int32_t start = 42, end = 42;
    EXPECT_EQ(clist_range(make_list({{3, point}}).get(), &start, &end), 0);
    EXPECT_EQ(clist_range(make_list({{1, 4}, {7, point}}).get(), &start, &end), 0);
    EXPECT_EQ(clist_range(make_list({}).get(), &start, &end), 0);
    // A return of 0 must leave the output arguments as they were.
    EXPECT_EQ(start, 42);
    EXPECT_EQ(end, 42);
}

TEST(Clist, NthWalksPointsAndRanges)
{
    list_ptr list = make_list({{3, point}, {5, 6}});
    EXPECT_EQ(clist_nth(list.get(), 0), 3);
    EXPECT_EQ(clist_nth(list.get(), 1), 5);
    EXPECT_EQ(clist_nth(list.get(), 2), 6);
    // Positions count from 0 across all nodes; one past the end and a negative one both give -1.
    EXPECT_EQ(clist_nth(list.get(), 3), -1);
    EXPECT_EQ(clist_nth(list.get(), -1), -1);
    EXPECT_EQ(expand(list.get()), (std::vector<int32_t>{3, 5, 6}));
}

TEST(Clist, OrderAndRepetitionsAreKept)
{
    list_ptr list = make_list({{4, point}, {0, 1}, {4, point}});
    EXPECT_EQ(expand(list.get()), (std::vector<int32_t>{4, 0, 1, 4}));
    EXPECT_EQ(clist_min(list.get()), 0);
    EXPECT_EQ(clist_max(list.get()), 4);
    EXPECT_EQ(printed(list.get()), "{4,0:1,4}\n");
}

TEST(Clist, EmptyList)
{
    list_ptr list(clist_new());
    EXPECT_EQ(clist_length(list.get()), 0);
    EXPECT_EQ(clist_min(list.get()), -1);
    EXPECT_EQ(clist_max(list.get()), -1);
    EXPECT_EQ(printed(list.get()), "{}\n");
    int32_t *raw = clist_expand(list.get());
    // An empty list expands to a real pointer, since null is kept for lists that cannot be
    // expanded.
    EXPECT_NE(raw, nullptr);
    free(raw);
}

TEST(Clist, NegativePointIsRefused)
{
    list_ptr list(clist_new());
    // A refused point returns null and leaves the list unchanged, while 0 is accepted as the
    // lowest position.
    EXPECT_EQ(clist_append_point(list.get(), -1), nullptr);
    EXPECT_EQ(clist_length(list.get()), 0);
    EXPECT_NE(clist_append_point(list.get(), 0), nullptr);
    EXPECT_EQ(clist_length(list.get()), 1);
}

TEST(Clist, ReversedRangeSelectsNothing)
{
    list_ptr list = make_list({{5, 2}, {7, point}});
    EXPECT_EQ(clist_length(list.get()), 1);
    EXPECT_EQ(expand(list.get()), (std::vector<int32_t>{7}));
    EXPECT_EQ(clist_nth(list.get(), 0), 7);

    list_ptr open_end = make_list({{3, -1}});
    // The default end turns 3:- into 3:1, so a range can also become reversed, and thus empty,
    // through its defaults.
    clist_set_defaults(open_end.get(), 0, 1);
    EXPECT_EQ(clist_length(open_end.get()), 0);
}

TEST(Clist, HugeRangeDoesNotWrapAround)
{
    list_ptr list = make_list({{0, INT32_MAX - 1}, {0, INT32_MAX - 1}});
    // Each range holds 2147483647 positions. Their sum, 4294967294, does not fit an int32_t, so
    // the length stops at INT32_MAX.
    EXPECT_EQ(clist_length(list.get()), INT32_MAX);
    EXPECT_EQ(clist_expand(list.get()), nullptr);
}

TEST(Clist, PrintsOpenBounds)
{
    EXPECT_EQ(printed(make_list({{2, -1}, {-1, 4}, {1, 3}, {8, point}}).get()),
              "{2:-,-:4,1:3,8}\n");
}

TEST(Clist, CompressMakesRangesOfThreeOrMore)
{
    const std::vector<int32_t> positions{1, 2, 3, 7, 8, 10};
    list_ptr list(clist_compress(positions.data(), int32_t(positions.size())));
    // 1, 2, 3 is long enough for a range; the pair 7, 8 stays two points.
    EXPECT_EQ(printed(list.get()), "{1:3,7,8,10}\n");
    EXPECT_EQ(list->default_start, -1);
    EXPECT_EQ(list->default_end, -1);
    EXPECT_EQ(expand(list.get()), positions);
}

TEST(Clist, CompressRunsUpToTheLargestPosition)
{
    // Looking for the successor of INT32_MAX must not overflow. A run of two stays as points here
    // too.
    const std::vector<int32_t> positions{INT32_MAX - 1, INT32_MAX};
    list_ptr list(clist_compress(positions.data(), int32_t(positions.size())));
    EXPECT_EQ(printed(list.get()), "{2147483646,2147483647}\n");
}

TEST(Clist, CompressDropsNegativePositions)
{
    const std::vector<int32_t> positions{-2, -1, 0, 1, -1, 5, 4, 3};
    list_ptr list(clist_compress(positions.data(), int32_t(positions.size())));
    // The negative positions vanish, 0, 1 is too short for a range, and 5, 4, 3 is descending,
    // which does not count as a run.
    EXPECT_EQ(printed(list.get()), "{0,1,5,4,3}\n");
}

TEST(Clist, SublistSelectsPositionsOfTheOuterList)
{
    list_ptr outer = make_list({{5, 9}});
    list_ptr selector = make_list({{0, point}, {2, point}, {4, point}});
    // The selector holds 0-based positions in the outer list, not values: 0, 2 and 4 of 5:9 pick
    // 5, 7 and 9.
    list_ptr picked(clist_sublist(outer.get(), selector.get()));
    EXPECT_EQ(printed(picked.get()), "{5,7,9}\n");

    list_ptr beyond = make_list({{0, point}, {7, point}});
    list_ptr dropped(clist_sublist(outer.get(), beyond.get()));
    // The outer list has five positions, so 7 lies past its end and is left out without an error.
    EXPECT_EQ(printed(dropped.get()), "{5}\n");

    // Only as many selector positions as the outer list has are examined.
    list_ptr small = make_list({{2, point}, {3, point}});
    list_ptr long_selector = make_list({{0, point}, {1, point}, {0, point}});
    list_ptr first_two(clist_sublist(small.get(), long_selector.get()));
    // The outer list has two positions, so the third selector entry is not looked at, although its
    // 0 would be valid.
    EXPECT_EQ(expand(first_two.get()), (std::vector<int32_t>{2, 3}));
}

TEST(Clist, SublistComposesTwoRanges)
{
    // a[2:5][2:3] selects the elements 3 and 4 of a (0-based 2 and 3).
    list_ptr outer = make_list({{1, 4}});
    list_ptr inner = make_list({{1, 2}});
    list_ptr composed(clist_sublist(outer.get(), inner.get()));
    EXPECT_EQ(expand(composed.get()), (std::vector<int32_t>{2, 3}));
}

TEST(Clist, DuplicateCopiesNodesAndDefaults)
{
    list_ptr list = make_list({{-1, 3}, {6, point}});
    clist_set_defaults(list.get(), 1, 8);
    list_ptr copy(clist_duplicate(list.get()));
    // Added after the copy was made, so a 9 in the copy would mean that both lists share nodes.
    clist_append_point(list.get(), 9);
    EXPECT_EQ(copy->default_start, 1);
    EXPECT_EQ(copy->default_end, 8);
    EXPECT_EQ(printed(copy.get()), "{-:3,6}\n");
    // The open start resolves to the copied default 1, giving 1 to 3 and then the point 6.
    EXPECT_EQ(expand(copy.get()), (std::vector<int32_t>{1, 2, 3, 6}));
}

} // namespace
