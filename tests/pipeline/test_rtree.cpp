// R-tree: searches against a brute-force scan with structural invariants after every change, and the
// split, order and callback contracts.
#include "QVIRTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace Quovane;

namespace {

// Records the hits in the order they arrive. A non-zero return ends the search, and the hit that
// causes it is recorded as well.
struct Collect : QVIRTree::SearchBBoxCallback {
  int32_t hit(int32_t id, const QVIRTreeRect &, const QVIRTreeRect *clipped) override {
    ids.push_back(id);
    // The clipped rectangle may be null, so clips can be shorter than ids.
    if (clipped) clips.push_back(*clipped);
    return ids.size() == stopAt ? answer : 0;
  }
  std::vector<int32_t> ids;
  std::vector<QVIRTreeRect> clips;
  // The default is a count no search reaches, so a collector stops only when a test sets this.
  size_t stopAt = SIZE_MAX;
  int32_t answer = 0;
};

// Compared without tolerance: a cover takes its bounds straight from its entries, so they must
// match to the bit.
bool sameRect(const QVIRTreeRect &a, const QVIRTreeRect &b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

// Leaves at one depth, fill between 4 and 10 below the root, covers exact; returns the leaf entry count.
int checkNode(const QVIRTreeNode &node, bool isRoot, int expectedLevel) {
  // Levels fall by one on the way down and leaves are at 0, which forces all leaves to the same
  // depth.
  EXPECT_EQ(node.level, expectedLevel);
  EXPECT_LE(node.count, QVIRTreeNode::kMaxBranches);
  // The root is exempt, since it may hold two children just after a split, or nothing at all.
  if (!isRoot) {
    EXPECT_GE(node.count, QVIRTreeNode::kMinBranches);
  }
  if (node.isLeaf()) return node.count;
  int entries = 0;
  for (int i = 0; i < node.count; ++i) {
    const QVIRTreeNode &child = *node.branches[i].child;
    // A cover that is merely large enough would still give correct searches, so only this
    // comparison notices one that was not shrunk after a removal.
    EXPECT_TRUE(sameRect(node.branches[i].rect, child.cover()));
    entries += checkNode(child, false, node.level - 1);
  }
  return entries;
}

// The root's own level serves as the expected one, so any height is accepted. The entries found in
// the leaves must add up to the stored count.
void checkTree(const QVIRTree &tree) {
  EXPECT_EQ(checkNode(*tree.getRoot(), true, tree.getRoot()->level), tree.getCount());
}

// Whole numbers on a small grid make shared edges and equal rectangles frequent, and a size of 0
// yields points and lines.
QVIRTreeRect randomRect(std::mt19937 &rng) {
  std::uniform_int_distribution<int> coord(0, 100), size(0, 15);
  const double x = coord(rng), y = coord(rng);
  return QVIRTreeRect{x, y, x + size(rng), y + size(rng)};
}

// The reference tests each entry with overlaps; a set is returned because the order of hits is not
// compared.
std::set<int32_t> bruteSearch(const std::map<int32_t, QVIRTreeRect> &entries, const QVIRTreeRect &query) {
  std::set<int32_t> ids;
  for (const auto &[id, rect] : entries)
    if (overlaps(rect, query)) ids.insert(id);
  return ids;
}

}  // namespace

TEST(RTree, SearchesMatchBruteForceThroughInsertsAndRemovals) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 rng(4711);
  for (int trial = 0; trial < 12; ++trial) {
    QVIRTree tree;
    std::map<int32_t, QVIRTreeRect> entries;
    const int total = std::uniform_int_distribution<int>(1, 500)(rng);
    for (int32_t id = 0; id < total; ++id) {
      // Some duplicates and degenerate (point and line) rectangles.
      QVIRTreeRect rect = id > 0 && id % 17 == 0 ? entries[id - 1] : randomRect(rng);
      if (id % 13 == 0) rect.xmax = rect.xmin;
      ASSERT_EQ(tree.insert(rect, id), QV_STATUS_SUCCESS);
      // Stored after the changes above, so the map holds exactly what the tree was given.
      entries[id] = rect;
      if (id % 37 == 0) checkTree(tree);
    }
    checkTree(tree);
    for (int q = 0; q < 50; ++q) {
      const QVIRTreeRect query = randomRect(rng);
      Collect hits;
      ASSERT_EQ(tree.search(query, hits), 0);
      EXPECT_EQ(std::set<int32_t>(hits.ids.begin(), hits.ids.end()), bruteSearch(entries, query));
      // The sets hide an id that is reported twice; comparing the sizes does not.
      EXPECT_EQ(hits.ids.size(), std::set<int32_t>(hits.ids.begin(), hits.ids.end()).size());
      const double x = std::uniform_int_distribution<int>(0, 110)(rng), y = x / 2;
      Collect pointHits;
      // A point search must agree with a rectangle of no extent at the same place.
      tree.searchPoint(x, y, pointHits);
      EXPECT_EQ(std::set<int32_t>(pointHits.ids.begin(), pointHits.ids.end()),
                bruteSearch(entries, QVIRTreeRect{x, y, x, y}));
    }
    // Remove about half, in random order, checking the structure every time.
    std::vector<int32_t> ids;
    for (const auto &entry : entries) ids.push_back(entry.first);
    std::shuffle(ids.begin(), ids.end(), rng);
    for (size_t i = 0; i < ids.size() / 2; ++i) {
      // Removal needs the rectangle the entry was inserted under, so the map entry may be erased
      // only afterwards.
      ASSERT_EQ(tree.remove(entries[ids[i]], ids[i]), QV_STATUS_SUCCESS);
      entries.erase(ids[i]);
      checkTree(tree);
    }
    Collect all;
    tree.visitAll(all);
    std::set<int32_t> expected;
    for (const auto &entry : entries) expected.insert(entry.first);
    EXPECT_EQ(std::set<int32_t>(all.ids.begin(), all.ids.end()), expected);
    EXPECT_EQ(tree.getCount(), int32_t(entries.size()));
  }
}

TEST(RTree, EleventhEntrySplitsTheRootLeaf) {
  QVIRTree tree;
  // Ten is the most a node holds, so the root is still a single leaf afterwards.
  for (int32_t i = 0; i < 10; ++i)
    ASSERT_EQ(tree.insert(QVIRTreeRect{double(i), 0, double(i) + 0.5, 1}, i), QV_STATUS_SUCCESS);
  EXPECT_EQ(tree.getRoot()->level, 0);
  ASSERT_EQ(tree.insert(QVIRTreeRect{100, 0, 101, 1}, 10), QV_STATUS_SUCCESS);
  const QVIRTreeNode &root = *tree.getRoot();
  EXPECT_EQ(root.level, 1);
  ASSERT_EQ(root.count, 2);
  EXPECT_GE(root.branches[0].child->count, 4);
  EXPECT_GE(root.branches[1].child->count, 4);
  checkTree(tree);
  // The seeds are the pair of largest waste: entry 0 (first group) and the far entry 10 (second).
  std::vector<int32_t> first, second;
  for (int i = 0; i < root.branches[0].child->count; ++i) first.push_back(root.branches[0].child->branches[i].id);
  for (int i = 0; i < root.branches[1].child->count; ++i) second.push_back(root.branches[1].child->branches[i].id);
  EXPECT_EQ(first.front(), 0);
  EXPECT_EQ(second.front(), 10);
}

TEST(RTree, SearchOrderEdgesCallbacksAndFailures) {
  QVIRTree tree;
  // An empty tree reports zeros, the same as a point at the origin; only the count tells them
  // apart.
  const QVIRTreeRect empty = tree.getBounds();
  EXPECT_TRUE(sameRect(empty, QVIRTreeRect{0, 0, 0, 0}));
  for (int32_t i = 0; i < 5; ++i)
    ASSERT_EQ(tree.insert(QVIRTreeRect{double(i * 10), 0, double(i * 10 + 10), 10}, i), QV_STATUS_SUCCESS);
  EXPECT_TRUE(sameRect(tree.getBounds(), QVIRTreeRect{0, 0, 50, 10}));

  // Touching along an edge counts as overlap; the clipped rectangle is then degenerate.
  Collect edge;
  // Entry 4 ends at x = 50, where the query begins, so the clipped rectangle runs from 50 to 50.
  tree.search(QVIRTreeRect{50, 2, 60, 3}, edge);
  ASSERT_EQ(edge.ids, std::vector<int32_t>{4});
  EXPECT_EQ(edge.clips[0].xmin, edge.clips[0].xmax);

  Collect stopping;
  stopping.stopAt = 2;
  stopping.answer = 7;
  // The second hit answers 7, which search passes on, and the three remaining entries are never
  // reported.
  EXPECT_EQ(tree.search(QVIRTreeRect{0, 0, 50, 10}, stopping), 7);
  EXPECT_EQ(stopping.ids, (std::vector<int32_t>{0, 1}));

  // Removing an id that is not there counts as success, so the status does not tell whether
  // anything was removed.
  EXPECT_EQ(tree.remove(QVIRTreeRect{0, 0, 100, 100}, 99), QV_STATUS_SUCCESS);
  EXPECT_EQ(tree.getCount(), 5);
  EXPECT_EQ(tree.insert(QVIRTreeRect{NAN, 0, 1, 1}, 5), QV_STATUS_OUT_OF_RANGE);
  EXPECT_EQ(tree.insert(QVIRTreeRect{0, 0, INFINITY, 1}, 5), QV_STATUS_OUT_OF_RANGE);
  // Refused rectangles leave no entry behind.
  EXPECT_EQ(tree.getCount(), 5);

  tree.clear();
  EXPECT_EQ(tree.getCount(), 0);
  Collect none;
  EXPECT_EQ(tree.visitAll(none), 0);
  EXPECT_TRUE(none.ids.empty());
  // A cleared tree can be used again, and taking out its last entry leaves an empty root that
  // still passes the check.
  ASSERT_EQ(tree.insert(QVIRTreeRect{1, 1, 2, 2}, 3), QV_STATUS_SUCCESS);
  ASSERT_EQ(tree.remove(QVIRTreeRect{1, 1, 2, 2}, 3), QV_STATUS_SUCCESS);
  EXPECT_EQ(tree.getCount(), 0);
  checkTree(tree);
}

TEST(RTree, TheTreeArgumentFormRemovesAlikeButKeepsTheCount) {
  // 30 entries in a row of unit squares, spread over several leaves.
  auto square = [](int32_t i) { return QVIRTreeRect{double(i), 0, double(i + 1), 1}; };
  const struct {
    const char *what;
    int32_t id;
    // Rectangle given to the removal, which need not be the one the entry was inserted under.
    QVIRTreeRect under;
    bool removed;
  } cases[] = {
      {"an entry under its rectangle", 12, square(12), true},
      {"an entry under a rectangle far from it", 12, QVIRTreeRect{200, 200, 201, 201}, false},
      {"an absent id", 99, QVIRTreeRect{0, 0, 30, 1}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Equal insertions give both trees the same shape, so differences later on come from the
    // removal alone.
    QVIRTree member, argument;
    for (int32_t i = 0; i < 30; ++i) {
      ASSERT_EQ(member.insert(square(i), i), QV_STATUS_SUCCESS);
      ASSERT_EQ(argument.insert(square(i), i), QV_STATUS_SUCCESS);
    }
    ASSERT_EQ(member.remove(c.under, c.id), QV_STATUS_SUCCESS);
    ASSERT_EQ(QVIRTree::remove(argument, c.under, c.id), QV_STATUS_SUCCESS);
    Collect fromMember, fromArgument;
    member.visitAll(fromMember);
    argument.visitAll(fromArgument);
    // The ids are compared in visiting order, so the remaining entries must also sit in the same
    // sequence.
    EXPECT_EQ(fromArgument.ids, fromMember.ids);
    EXPECT_EQ(fromArgument.ids.size(), c.removed ? 29u : 30u);
    EXPECT_EQ(member.getCount(), c.removed ? 29 : 30);
    // The static form removes the entry but leaves the stored count at 30, so the leaves are
    // counted with checkNode; checkTree would compare them with getCount and fail.
    EXPECT_EQ(argument.getCount(), 30);
    EXPECT_EQ(checkNode(*argument.getRoot(), true, argument.getRoot()->level), c.removed ? 29 : 30);
  }
}
