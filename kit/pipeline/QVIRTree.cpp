/*
 * Keeps rectangles with integer ids in a height-balanced tree, so that a search only enters
 * subtrees whose covering rectangle meets the query. An insertion walks down to the requested
 * level, appends there and passes splits back up; a split of the root puts a new root on top. A
 * removal takes underfull nodes out on its way back up, lists their branches as records and then
 * inserts those again at the level they came from. Searches recurse in branch order and stop at
 * the first non-zero callback answer. Throughout, a node's level decides whether its branches hold
 * a child or an id.
 */
#include "QVIRTree.h"

#include "QVUtilException.h"

#include <cmath>
#include <new>

namespace Quovane {

namespace {

// Returns null on failure, so each caller picks between a status and an exception.
QVIRTreeNode *newNode(int32_t level) {
  QVIRTreeNode *node = new (std::nothrow) QVIRTreeNode();
  if (node) node->level = level;
  return node;
}

// Deletes everything under the node but not the node itself, which stays usable with no branches.
// The level test matters: in a leaf the union holds an id, which must not be followed as a
// pointer.
void freeBelow(QVIRTreeNode *node) {
  if (node->level > 0)
    for (int i = 0; i < node->count; ++i) {
      freeBelow(node->branches[i].child);
      delete node->branches[i].child;
    }
  node->count = 0;
}

bool isFinite(const QVIRTreeRect &r) {
  return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) && std::isfinite(r.ymax);
}

// The subtree whose rectangle grows least; ties go to the smaller rectangle, then the lower index.
int pickBranch(const QVIRTreeRect &rect, const QVIRTreeNode &node) {
  // The first branch is taken unconditionally, which gives the later comparisons real values to
  // beat. The node must have at least one branch, since index 0 comes back even for an empty one.
  // With growths 5, 2, 2 and volumes 1, 9, 4 the result is index 2: the growth ties and the
  // smaller volume wins.
  int best = 0;
  double bestGrowth = 0.0, bestVolume = 0.0;
  for (int i = 0; i < node.count; ++i) {
    const double v = volume(node.branches[i].rect);
    const double growth = volume(combine(rect, node.branches[i].rect)) - v;
    if (i == 0 || growth < bestGrowth || (growth == bestGrowth && v < bestVolume)) {
      best = i;
      bestGrowth = growth;
      bestVolume = v;
    }
  }
  return best;
}

// Quadratic split of a full node receiving one more branch; the new node takes the second group.
QVIRTreeNode *splitNode(QVIRTreeNode &node, const QVIRTreeBranch &incoming) {
  // The ten branches already present plus the incoming one make eleven entries to distribute.
  const int kAll = QVIRTreeNode::kMaxBranches + 1;
  // Allocated before the node is touched, so a failure here leaves its branches as they were.
  QVIRTreeNode *other = newNode(node.level);
  if (!other) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  QVIRTreeBranch entries[kAll];
  double volumes[kAll];
  for (int i = 0; i < QVIRTreeNode::kMaxBranches; ++i) entries[i] = node.branches[i];
  entries[kAll - 1] = incoming;
  for (int i = 0; i < kAll; ++i) volumes[i] = volume(entries[i].rect);
  // The branches now live in entries, so the node can be refilled from zero as the first group.
  node.count = 0;

  // The seeds are the pair that would waste most area if kept together. The search starts from the
  // waste of pair 0 and 1, not from zero, because overlapping rectangles give negative waste: two
  // identical ones of volume 3 give 3 - 3 - 3 = -3.
  int seedA = 0, seedB = 1;
  double worst = volume(combine(entries[0].rect, entries[1].rect)) - volumes[0] - volumes[1];
  for (int i = 0; i < kAll; ++i)
    for (int j = i + 1; j < kAll; ++j) {
      const double waste = volume(combine(entries[i].rect, entries[j].rect)) - volumes[i] - volumes[j];
      if (waste > worst) {
        worst = waste;
        seedA = i;
        seedB = j;
      }
    }

  QVIRTreeNode *groups[2] = {&node, other};
  QVIRTreeRect covers[2] = {entries[seedA].rect, entries[seedB].rect};
  double coverVolumes[2] = {volumes[seedA], volumes[seedB]};
  bool assigned[kAll] = {};
  auto assign = [&](int entry, int group) {
    groups[group]->branches[groups[group]->count++] = entries[entry];
    assigned[entry] = true;
    covers[group] = groups[group]->count == 1 ? entries[entry].rect : combine(covers[group], entries[entry].rect);
    coverVolumes[group] = volume(covers[group]);
  };
  assign(seedA, 0);
  assign(seedB, 1);

  // With eleven entries and a minimum of four, a group is full at seven. Stopping there leaves
  // exactly enough entries for the other group to reach its minimum.
  const int kFull = kAll - QVIRTreeNode::kMinBranches;
  while (node.count < kFull && other->count < kFull && node.count + other->count < kAll) {
    int choice = -1, group = 0;
    double best = 0.0;
    for (int i = 0; i < kAll; ++i) {
      if (assigned[i]) continue;
      const double growN = volume(combine(covers[0], entries[i].rect)) - coverVolumes[0];
      const double growM = volume(combine(covers[1], entries[i].rect)) - coverVolumes[1];
      // Positive when the first group would grow less, negative when the second would. The entry
      // with the largest difference is placed first, because a wrong choice costs most there.
      const double d = growM - growN;
      if (d > best) {
        choice = i, group = 0, best = d;
      } else if (-d > best) {
        choice = i, group = 1, best = -d;
      } else if (-d == best) {
        // This case also catches entries without a preference (d and best both 0), so that a pass
        // over such entries still makes a choice. The smaller cover takes the entry, then the
        // group with fewer entries.
        choice = i;
        group = coverVolumes[0] < coverVolumes[1] ? 0 : (node.count < other->count ? 0 : 1);
      }
    }
    if (choice < 0) {
      // Only non-finite growths can leave a pass without a choice; take the first entry left.
      for (choice = 0; assigned[choice]; ++choice) {
      }
      group = node.count <= other->count ? 0 : 1;
    }
    assign(choice, group);
  }
  // Entries are left over only when one group reached seven; they all go to the other one,
  // whatever their growth.
  const int smaller = node.count < other->count ? 0 : 1;
  for (int i = 0; i < kAll; ++i)
    if (!assigned[i]) assign(i, smaller);
  return other;
}

// Appends, or splits a full node; split receives the new node.
bool addBranch(const QVIRTreeBranch &branch, QVIRTreeNode &node, QVIRTreeNode *&split) {
  // Returns true only when the node was split; split is left alone otherwise. The caller then has
  // to link the new node into the level above.
  if (node.count < QVIRTreeNode::kMaxBranches) {
    node.branches[node.count++] = branch;
    return false;
  }
  split = splitNode(node, branch);
  return true;
}

// The last branch fills the gap, so branch order is not kept and a loop must look at the same
// index again.
void removeBranch(QVIRTreeNode &node, int index) { node.branches[index] = node.branches[--node.count]; }

}  // namespace

// Starts from the first branch and not from a default rectangle, whose zeros would pull the origin
// into every union.
QVIRTreeRect QVIRTreeNode::cover() const {
  if (count == 0) return QVIRTreeRect();
  QVIRTreeRect r = branches[0].rect;
  for (int i = 1; i < count; ++i) r = combine(r, branches[i].rect);
  return r;
}

// A branch waiting to be inserted again, in a singly linked list. The level is that of the node it
// was taken from, so a subtree returns to the same height and the leaves stay at one depth.
struct QVIRTree::Record {
  QVIRTreeBranch branch;
  int32_t level;
  Record *next;
};

QVIRTree::QVIRTree() : root_(newNode(0)) {
  if (!root_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
}

// The spare node is not linked into the tree, so it needs its own delete.
QVIRTree::~QVIRTree() {
  freeBelow(root_);
  delete root_;
  delete spare_;
}

// The root node itself is kept and becomes an empty leaf again; the spare is kept as well.
void QVIRTree::clear() {
  freeBelow(root_);
  root_->level = 0;
  count_ = 0;
}

// Level 0 places an entry in a leaf, a higher level places a whole subtree in a node of that
// height. Returns true when this node was split, with the new sibling in split.
bool QVIRTree::insertAt(const QVIRTreeBranch &branch, int32_t level, QVIRTreeNode *node, QVIRTreeNode *&split) {
  if (node->level <= level) return addBranch(branch, *node, split);
  const int i = pickBranch(branch.rect, *node);
  QVIRTreeNode *childSplit = nullptr;
  const bool childWasSplit = insertAt(branch, level, node->branches[i].child, childSplit);
  // Recomputed from the child instead of merely enlarged, because a split moves some of the
  // child's branches away and its cover may shrink.
  node->branches[i].rect = node->branches[i].child->cover();
  if (!childWasSplit) return false;
  QVIRTreeBranch added;
  added.rect = childSplit->cover();
  added.child = childSplit;
  return addBranch(added, *node, split);
}

QVStatusCode QVIRTree::insertBranch(const QVIRTreeBranch &branch, int32_t level) {
  // The spare is obtained before the tree is changed, so running out of memory here leaves the
  // tree intact.
  if (!spare_ && !(spare_ = newNode(0))) return QV_STATUS_FILTER_OUT_OF_MEMORY;
  QVIRTreeNode *split = nullptr;
  if (insertAt(branch, level, root_, split)) {
    QVIRTreeNode *root = spare_;
    spare_ = nullptr;
    // The old root and its new sibling become the two children of the spare. Growing at the top
    // adds one level above all leaves alike.
    root->level = root_->level + 1;
    root->count = 2;
    root->branches[0].rect = root_->cover();
    root->branches[0].child = root_;
    root->branches[1].rect = split->cover();
    root->branches[1].child = split;
    root_ = root;
  }
  return QV_STATUS_SUCCESS;
}

QVStatusCode QVIRTree::insert(const QVIRTreeRect &rect, int32_t id) {
  if (!isFinite(rect)) return QV_STATUS_OUT_OF_RANGE;
  QVIRTreeBranch branch;
  branch.rect = rect;
  branch.id = id;
  QVStatusCode status = insertBranch(branch, 0);
  if (status == QV_STATUS_SUCCESS) ++count_;
  return status;
}

// Returns true when the node was emptied and its branches were moved to records; the caller must
// then unlink and delete it. The rectangle only steers the descent, while the leaf compares ids
// alone.
bool QVIRTree::removeFrom(const QVIRTreeRect &rect, int32_t id, QVIRTreeNode *node, Record *&records, bool &removed) {
  if (node->isLeaf()) {
    for (int i = 0; i < node->count; ++i)
      if (node->branches[i].id == id) {
        removeBranch(*node, i);
        removed = true;
        break;
      }
  } else {
    for (int i = 0; i < node->count;) {
      if (!overlaps(rect, node->branches[i].rect)) {
        ++i;
        continue;
      }
      QVIRTreeNode *child = node->branches[i].child;
      if (removeFrom(rect, id, child, records, removed)) {
        // The last branch moves into this slot, which is then examined again.
        removeBranch(*node, i);
        // The child's branches were copied into records, so only the emptied node is freed and not
        // what hung below it.
        delete child;
      } else {
        node->branches[i].rect = child->cover();
        ++i;
      }
    }
  }
  const bool isRoot = node == root_;
  // The minimum fill does not apply to the root, which stays as long as it has one branch.
  if (isRoot ? node->count > 0 : node->count >= QVIRTreeNode::kMinBranches) return false;
  for (int i = 0; i < node->count; ++i) {
    Record *record = new (std::nothrow) Record{node->branches[i], node->level, records};
    if (!record) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
    records = record;
  }
  node->count = 0;
  // Marks the node as neither leaf nor internal; for the root, removeEntry sets a valid level
  // afterwards.
  node->level = -1;
  return true;
}

QVStatusCode QVIRTree::removeEntry(const QVIRTreeRect &rect, int32_t id, bool &removed) {
  Record *records = nullptr;
  removed = false;
  if (removeFrom(rect, id, root_, records, removed)) {
    int32_t level = 0;
    for (const Record *r = records; r; r = r->next)
      if (r->level > level) level = r->level;
    // An emptied root takes the highest recorded level, so that branches from that level can be
    // appended to it directly. Without records it becomes an empty leaf.
    root_->level = level;
  }
  QVStatusCode status = QV_STATUS_SUCCESS;
  while (records) {
    Record *record = records;
    records = record->next;
    if (status == QV_STATUS_SUCCESS) status = insertBranch(record->branch, record->level);
    delete record;
  }
  return status;
}

QVStatusCode QVIRTree::remove(const QVIRTreeRect &rect, int32_t id) {
  bool removed;
  const QVStatusCode status = removeEntry(rect, id, removed);
  if (removed) --count_;
  return status;
}

QVStatusCode QVIRTree::remove(QVIRTree &tree, const QVIRTreeRect &rect, int32_t id) {
  bool removed;
  return tree.removeEntry(rect, id, removed);
}

namespace {

// Skipping a branch skips its whole subtree, which is correct because its rectangle covers
// everything below. The callback must not change the tree, since the recursion holds references
// into its nodes. The clipped rectangle is a local and lives only for the call.
int32_t searchNode(const QVIRTreeNode &node, const QVIRTreeRect &query, QVIRTree::SearchBBoxCallback &callback) {
  for (int i = 0; i < node.count; ++i) {
    const QVIRTreeBranch &b = node.branches[i];
    if (!overlaps(b.rect, query)) continue;
    int32_t result;
    if (node.isLeaf()) {
      const QVIRTreeRect clipped = intersect(b.rect, query);
      result = callback.hit(b.id, b.rect, &clipped);
    } else {
      result = searchNode(*b.child, query, callback);
    }
    if (result != 0) return result;
  }
  return 0;
}

int32_t searchPointNode(const QVIRTreeNode &node, double x, double y, QVIRTree::SearchBBoxCallback &callback) {
  // A rectangle without extent stands for the point and is what the callback receives as the
  // clipped part.
  const QVIRTreeRect point{x, y, x, y};
  for (int i = 0; i < node.count; ++i) {
    const QVIRTreeBranch &b = node.branches[i];
    if (!containsPoint(b.rect, x, y)) continue;
    const int32_t result =
        node.isLeaf() ? callback.hit(b.id, b.rect, &point) : searchPointNode(*b.child, x, y, callback);
    if (result != 0) return result;
  }
  return 0;
}

int32_t visitNode(const QVIRTreeNode &node, QVIRTree::SearchBBoxCallback &callback) {
  for (int i = 0; i < node.count; ++i) {
    const QVIRTreeBranch &b = node.branches[i];
    const int32_t result = node.isLeaf() ? callback.hit(b.id, b.rect, nullptr) : visitNode(*b.child, callback);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace

// An empty tree is a leaf without branches, so the result is 0, the same as for a search that no
// callback stopped.
int32_t QVIRTree::search(const QVIRTreeRect &query, SearchBBoxCallback &callback) const {
  return searchNode(*root_, query, callback);
}

int32_t QVIRTree::searchPoint(double x, double y, SearchBBoxCallback &callback) const {
  return searchPointNode(*root_, x, y, callback);
}

int32_t QVIRTree::visitAll(SearchBBoxCallback &callback) const { return visitNode(*root_, callback); }

}  // namespace Quovane
