// The once-only linking of a diagram's semantic model before its first
// output: default labels, each point's labels by its style-label name, the
// point a presentation point stands for, and parent, order and transitions
// from the parent-of connections.
//
// Points are found by model id and labels by name prefix through sorted
// indexes, so that a data part of many points and connections, or a colours
// part of many labels, costs n log n rather than a scan per point.

#include <algorithm>

#include <string.h>

#include "oa12diagram.h"

namespace {

// ---- Points by model id --------------------------------------------------------

int CompareIds(const Oa12DgmModelId& a, const Oa12DgmModelId& b) {
  if (a.form != b.form) return a.form < b.form ? -1 : 1;
  if (a.form == kOa12DgmIdGuid) return memcmp(a.guid, b.guid, sizeof a.guid);
  if (a.form == kOa12DgmIdDecimal) {
    for (uint32_t i = 0; i < kOa12DgmNameUnits; ++i)
      if (a.digits[i] != b.digits[i]) return a.digits[i] < b.digits[i] ? -1 : 1;
  }
  return 0;
}

// The indexes of the points with a model id, sorted by id and, for equal
// ids, by position, so the first of equal ids is the first in the list. The
// ids are copied side by side first: a point record is kilobytes long, and
// sorting and searching through the records themselves would miss the cache
// on nearly every comparison of a large list.
struct PointIndex {
  const Oa12DgmPoint* points;
  const Oa12DgmModelId* ids;  // by list position
  int32_t* order;
  int32_t count;

  void Build(const Oa12DgmPoint* all, int32_t n, Oa12DgmModelId* idSpace, int32_t* space) {
    points = all;
    ids = idSpace;
    order = space;
    count = 0;
    for (int32_t i = 0; i < n; ++i) {
      idSpace[i] = all[i].modelId;
      if (idSpace[i].form != kOa12DgmIdNone) order[count++] = i;
    }
    const Oa12DgmModelId* const byPosition = ids;
    std::sort(order, order + count, [byPosition](int32_t a, int32_t b) {
      const int c = CompareIds(byPosition[a], byPosition[b]);
      return c != 0 ? c < 0 : a < b;
    });
  }

  // The first point whose model id equals id, or NULL (an id without form
  // equals none).
  const Oa12DgmPoint* Find(const Oa12DgmModelId& id) const {
    if (id.form == kOa12DgmIdNone) return nullptr;
    const int32_t* at = std::lower_bound(order, order + count, id, [this](int32_t p, const Oa12DgmModelId& key) {
      return CompareIds(ids[p], key) < 0;
    });
    if (at == order + count || CompareIds(ids[*at], id) != 0) return nullptr;
    return &points[*at];
  }
};

// ---- Labels by name prefix ------------------------------------------------------

// A label's name as units (at most 48, up to its NUL).
struct Name {
  const char16_t* units;
  uint32_t length;
};

// < 0, 0, > 0 as name's first n units lie before, equal or after prefix's n
// units; a name shorter than the prefix and equal as far as it goes lies
// before it.
int ComparePrefix(const Name& name, const char16_t* prefix, uint32_t n) {
  const uint32_t k = name.length < n ? name.length : n;
  for (uint32_t i = 0; i < k; ++i)
    if (name.units[i] != prefix[i]) return name.units[i] < prefix[i] ? -1 : 1;
  return name.length < n ? -1 : 0;
}

bool NameBefore(const Name& a, const Name& b) {
  const uint32_t k = a.length < b.length ? a.length : b.length;
  for (uint32_t i = 0; i < k; ++i)
    if (a.units[i] != b.units[i]) return a.units[i] < b.units[i];
  return a.length < b.length;
}

// Labels sorted by name, with a tree of minima over the sorted order: the
// names that begin with a prefix form one run of the order, and the tree
// gives the smallest list position within it.
struct LabelIndex {
  Name* names;     // by list position
  int32_t* order;  // list positions sorted by name, then position
  int32_t* tree;   // 2 * count minima of list positions
  int32_t count;

  template <typename Label>
  void Build(Label* labels, int32_t n, Name* nameSpace, int32_t* space) {
    names = nameSpace;
    order = space;
    tree = space + n;
    count = n;
    for (int32_t i = 0; i < n; ++i) {
      names[i].units = labels[i].name;
      names[i].length = O12wstrnlen(labels[i].name, kOa12DgmNameUnits);
      order[i] = i;
    }
    Name* const all = names;
    std::sort(order, order + n, [all](int32_t a, int32_t b) {
      if (NameBefore(all[a], all[b])) return true;
      if (NameBefore(all[b], all[a])) return false;
      return a < b;
    });
    for (int32_t i = 0; i < n; ++i) tree[n + i] = order[i];
    for (int32_t i = n - 1; i > 0; --i) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
  }

  // The first label in list order whose name begins with prefix's n units
  // (n > 0), or -1.
  int32_t First(const char16_t* prefix, uint32_t n) const {
    const Name* const all = names;
    const int32_t* lo = std::lower_bound(order, order + count, 0, [&](int32_t p, int) {
      return ComparePrefix(all[p], prefix, n) < 0;
    });
    const int32_t* hi = std::upper_bound(lo, static_cast<const int32_t*>(order + count), 0, [&](int, int32_t p) {
      return ComparePrefix(all[p], prefix, n) > 0;
    });
    int32_t best = -1;
    for (int32_t l = static_cast<int32_t>(lo - order) + count, h = static_cast<int32_t>(hi - order) + count; l < h;
         l /= 2, h /= 2) {
      if (l & 1) best = best < 0 ? tree[l] : std::min(best, tree[l]), ++l;
      if (h & 1) --h, best = best < 0 ? tree[h] : std::min(best, tree[h]);
    }
    return best;
  }
};

// The first label named exactly "node1", marked in use; -1 when none.
template <typename Label>
int32_t DefaultLabel(Label* labels, int32_t n) {
  static const char16_t kNode1[] = u"node1";
  for (int32_t i = 0; i < n; ++i) {
    if (O12wstrnlen(labels[i].name, kOa12DgmNameUnits) == 5 && memcmp(labels[i].name, kNode1, 10) == 0) {
      labels[i].flags |= kOa12DgmLabelInUse;
      return i;
    }
  }
  return -1;
}

// Bytes of the index block: the label names, the point ids, the point order
// and per label list its order and tree (in that order, the most aligned
// first).
uint64_t IndexBytes(int32_t points, int32_t colors, int32_t styles) {
  return static_cast<uint64_t>(points) * (sizeof(Oa12DgmModelId) + sizeof(int32_t)) +
         static_cast<uint64_t>(colors + styles) * (sizeof(Name) + 3 * sizeof(int32_t));
}

void LinkConnections(Oa12Diagram* d, const PointIndex& points) {
  const Oa12List& cxns = d->connections;
  for (int32_t i = 0; cxns.items && i < cxns.count; ++i) {
    const Oa12DgmCxn* c = OA12_LIST_AT(&cxns, const Oa12DgmCxn, i);
    if (c->type != kOa12DgmCxnParOf) continue;
    Oa12DgmPoint* dest = const_cast<Oa12DgmPoint*>(points.Find(c->destId));
    if (!dest) continue;
    dest->order = c->srcOrd;
    const Oa12DgmPoint* p = points.Find(c->srcId);
    if (p && (p->type == kOa12DgmPtDoc || p->type == kOa12DgmPtNode)) dest->parent = static_cast<int32_t>(p->id);
    p = points.Find(c->parTransId);
    if (p && p->type == kOa12DgmPtParTrans) dest->parTrans = static_cast<int32_t>(p->id);
    p = points.Find(c->sibTransId);
    if (p && p->type == kOa12DgmPtSibTrans) dest->sibTrans = static_cast<int32_t>(p->id);
  }
}

}  // namespace

void Oa12LinkDiagram(Oa12Diagram* diagram) {
  if (!diagram) return;
  Oa12DgmColorLabel* colors = static_cast<Oa12DgmColorLabel*>(diagram->colorLabels.items);
  Oa12DgmStyleLabel* styles = static_cast<Oa12DgmStyleLabel*>(diagram->styleLabels.items);
  const int32_t nColors = colors && diagram->colorLabels.count > 0 ? diagram->colorLabels.count : 0;
  const int32_t nStyles = styles && diagram->styleLabels.count > 0 ? diagram->styleLabels.count : 0;
  Oa12DgmPoint* points = static_cast<Oa12DgmPoint*>(diagram->points.items);
  const int32_t nPoints = points && diagram->points.count > 0 ? diagram->points.count : 0;

  diagram->defaultColorLabel = DefaultLabel(colors, nColors);
  diagram->defaultStyleLabel = DefaultLabel(styles, nStyles);
  diagram->flags |= kOa12DgmPrepared;

  // Without room for the indexes the points stay unlinked.
  const uint64_t bytes = IndexBytes(nPoints, nColors, nStyles);
  void* handle = nullptr;
  void* block = nullptr;
  if (nPoints == 0 || bytes > 0xFFFFFFFFu || FUTAllocImp(&handle, &block, static_cast<uint32_t>(bytes)) != 0)
    return;
  Name* colorNames = static_cast<Name*>(block);
  Name* styleNames = colorNames + nColors;
  Oa12DgmModelId* ids = reinterpret_cast<Oa12DgmModelId*>(styleNames + nStyles);
  int32_t* words = reinterpret_cast<int32_t*>(ids + nPoints);
  PointIndex byId;
  byId.Build(points, nPoints, ids, words);
  LabelIndex colorIndex, styleIndex;
  colorIndex.Build(colors, nColors, colorNames, words + nPoints);
  styleIndex.Build(styles, nStyles, styleNames, words + nPoints + 3 * nColors);

  for (int32_t i = 0; i < nPoints; ++i) {
    Oa12DgmPoint& p = points[i];
    const uint32_t n = O12wstrnlen(p.presStyleLbl, kOa12DgmNameUnits);
    if (n > 0) {
      p.colorLabel = colorIndex.First(p.presStyleLbl, n);
      if (p.colorLabel >= 0) colors[p.colorLabel].flags |= kOa12DgmLabelInUse;
      p.styleLabel = styleIndex.First(p.presStyleLbl, n);
      if (p.styleLabel >= 0) styles[p.styleLabel].flags |= kOa12DgmLabelInUse;
    }
    if (p.type == kOa12DgmPtPres) {
      const Oa12DgmPoint* assoc = byId.Find(p.presAssocId);
      if (assoc) p.presAssoc = static_cast<int32_t>(assoc->id);
    }
  }
  LinkConnections(diagram, byId);
  FUTFreeImp(&handle, &block);
}
