// The reading pass: every shape element as one golden trace, the break
// and resumption rules (a pause at every break gives the trace of an
// uninterrupted read, on a cached part, on inline blocks and in mode 2), the
// element callback, the drawing object pending until finished once, nested
// reads refused while a read runs, and the argument checks of the calls.
#include "host_check.h"
#include "read_fixture.h"

namespace {

using vmltest::HeapBalance;
using vmltest::ReadStats;
using vmltest::State;
using vmltest::VmlPackage;
using vmltest::Xml;

struct ElementCase {
  const char* name;
  const char* body;
};

// Each case is a VML part of its own, read shape by shape.
const ElementCase kElements[] = {
    {"rect",
     "<v:rect id=\"r\" style=\"position:absolute;left:10pt;top:20pt;width:100pt;height:50pt;z-index:3\""
     " fillcolor=\"red\" strokecolor=\"#00f\" strokeweight=\"2pt\" filled=\"t\" stroked=\"f\"/>"},
    {"rect_hr", "<v:rect id=\"h\" o:hr=\"t\" style=\"width:100pt;height:2pt\"/>"},
    {"roundrect_default", "<v:roundrect id=\"a\" style=\"position:absolute;width:1000;height:400\"/>"},
    {"roundrect_arcsize",
     "<v:roundrect id=\"b\" arcsize=\"0.3\" style=\"position:absolute;width:1000;height:400\"/>"
     "<v:roundrect id=\"c\" arcsize=\"19661f\" style=\"position:absolute;width:1000;height:400\"/>"},
    {"oval", "<v:oval id=\"o\" style=\"position:absolute;left:100;top:200;width:300;height:400\"/>"},
    {"line", "<v:line id=\"l\" from=\"10pt,10pt\" to=\"0,0\" style=\"position:absolute\"/>"},
    {"polyline",
     "<v:polyline id=\"p\" points=\"0,0 100,50, 200,0 300 100\" style=\"position:absolute\"/>"},
    {"arc",
     "<v:arc id=\"d\" style=\"position:absolute;left:0;top:0;width:720;height:720\"/>"
     "<v:arc id=\"e\" startangle=\"0\" endangle=\"90\" style=\"position:absolute;width:720;height:720\"/>"},
    {"group",
     "<v:group id=\"g\" coordsize=\"21600,21600\" style=\"position:absolute;left:0;top:0;width:1440;height:720\">"
     "<v:rect style=\"left:0;top:0;width:10800;height:10800\"/>"
     "<v:oval style=\"left:10800;top:10800;width:10800;height:10800;rotation:90\"/>"
     "<v:group coordorigin=\"100,100\" coordsize=\"1000,1000\" style=\"left:0;top:10800;width:21600;height:10800;flip:x\">"
     "<v:line from=\"100,100\" to=\"1100,1100\"/></v:group></v:group>"},
    {"shape_path",
     "<v:shape id=\"s\" coordsize=\"100,100\" path=\"m 0,0 l 100,0, 100,100, 0,100 x e\""
     " style=\"position:absolute;width:1440;height:1440\"/>"},
    {"shape_formulas",
     "<v:shape id=\"f\" adj=\"5400\" coordsize=\"21600,21600\" path=\"m @0,0 l @1,21600 x e\""
     " style=\"position:absolute;width:2160;height:2160\">"
     "<v:formulas><v:f eqn=\"val #0\"/><v:f eqn=\"sum @0 10800 0\"/></v:formulas>"
     "<v:path textboxrect=\"@0,0,@1,21600\"/></v:shape>"},
    {"shape_with_shapetype",
     "<v:shapetype id=\"t1\" coordsize=\"21600,21600\" path=\"m,l,21600r21600,l21600,xe\" filled=\"f\"/>"
     "<v:shape id=\"u\" type=\"#t1\" filled=\"t\" style=\"position:absolute;width:720;height:360\"/>"},
    {"shape_hyperlink",
     "<v:shape id=\"k\" href=\"http://example.com/a#part\" title=\"Tip\" alt=\"Alt text\""
     " style=\"position:absolute;width:720;height:360\"/>"},
    {"hidden", "<v:rect id=\"x\" style=\"position:absolute;width:720;height:360;visibility:hidden\"/>"},
};

TEST(VmlRead, EveryElementAsGoldenTrace) {
  HeapBalance balance;
  std::string trace;
  for (const ElementCase& c : kElements) {
    VmlPackage pkg(Xml(c.body));
    ASSERT_TRUE(pkg.ok()) << c.name;
    State st(1);
    const ReadStats stats = vmltest::ReadPart(st, pkg);
    EXPECT_EQ(stats.status, 0) << c.name;
    EXPECT_PAIRS_CLOSED(st.host);
    trace += std::string("== ") + c.name + "\n" + st.host.Trace();
  }
  EXPECT_GOLDEN(trace, "tests/vml/golden/elements.trace",
                "Every shape element read from a VML part of its own (spreadsheet host), shape by\n"
                "shape: prepare, read until done, finish. Each element but a group sends its brush\n"
                "(275), pen (274) and line ends (276, 277) before its record; the finish sends the\n"
                "drawing object (reference 16384 and its graphic object, placed on the sheet).\n"
                "Read by eye: drawing object 0xA0150000 with id serial | 0x100000, its\n"
                "header (48, box, 1440, 1440, flags), charset, 782 transforms of scaled frames, the\n"
                "element records (777 rect, 771 oval, 784 roundrect with corner 80, and 240 for both\n"
                "arcsize 0.3 and 19661f, 773 line 200,200 to 0,0, 775/787/776 polyline of 4 points,\n"
                "788 arc 0..900 and 800 arc 900..0 reversed), 259 for each v:shape, the path\n"
                "records of a shape (778..781), the break 11 at each shape's end, 23 and the end of\n"
                "the drawing object. o:hr draws nothing; a hidden shape still ends its object.");
}

// Records the element callback's calls.
struct CallbackLog {
  zavhost::RecordingHost* host;
  uint16_t answerForeign = 0;
  int calls = 0;
};
uint16_t LogCallback(uint32_t isText, O12TagRecord* tag, UTXMLREADER*, const char16_t* name, void* c) {
  CallbackLog* log = static_cast<CallbackLog*>(c);
  ++log->calls;
  if (isText) return 0;
  log->host->Record(std::string("callback ") + vmltest::Narrow(name) + (tag->flags & kO12TagEnd ? " end" : ""));
  return log->answerForeign;
}

const char* kPauseShapetype =
    "<v:shapetype id=\"t202\" coordsize=\"21600,21600\" path=\"m,l,21600r21600,l21600,xe\"/>";
const char* kPauseGroup =
    "<v:group id=\"g\" coordsize=\"1000,1000\" style=\"position:absolute;width:1000;height:1000\">"
    "<v:rect style=\"width:100;height:100\"/><v:oval style=\"left:100;width:100;height:100\"/>"
    "<v:group style=\"left:500;top:500;width:500;height:500\"><v:line from=\"0,0\" to=\"10,10\"/>"
    "<v:rect style=\"width:10;height:10\"/></v:group>"
    "<v:shape type=\"#t202\" style=\"width:50;height:50\"><v:rect style=\"width:5;height:5\"/>"
    "<v:textbox><div>text</div></v:textbox></v:shape></v:group>";
const char* kPauseOthers =
    "<v:shape id=\"c\" type=\"#t202\" style=\"position:absolute;width:720;height:360\">"
    "<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row></x:ClientData></v:shape>"
    "<v:rect id=\"r\" style=\"position:absolute;width:720;height:360\"/>";

// A pause at every break, resumed each time, sends what one uninterrupted
// read sends: on a cached part, in mode 2 and on inline blocks.
TEST(VmlRead, PausingAtEveryBreakChangesNothing) {
  HeapBalance balance;
  for (uint16_t mode : {0, 2}) {
    State plain(1), paused(1);
    const std::string part = std::string(kPauseShapetype) + kPauseGroup + kPauseOthers;
    VmlPackage a(Xml(part)), b(Xml(part));
    CallbackLog logA{&plain.host}, logB{&paused.host};
    paused.host.script.breakAnswers.assign(200, 1);
    const ReadStats s1 = vmltest::ReadPart(plain, a, mode, LogCallback, &logA);
    const ReadStats s2 = vmltest::ReadPart(paused, b, mode, LogCallback, &logB);
    EXPECT_EQ(s1.status, 0);
    EXPECT_EQ(s2.status, 0);
    EXPECT_EQ(s1.calls, s1.shapes) << "without pauses one call per shape";
    // The group pauses after each of its six inner shapes ends outside a
    // v:shape (five here: the v:rect inside the v:shape asks for none).
    EXPECT_GT(s2.calls, s1.calls + 4) << "mode " << mode;
    EXPECT_EQ(vmltest::WithoutBreakAnswers(plain.host.Trace()),
              vmltest::WithoutBreakAnswers(paused.host.Trace()))
        << "mode " << mode;
    EXPECT_PAIRS_CLOSED(paused.host);
  }
  State plain(0), paused(0);
  VmlPackage a(Xml("")), b(Xml(""));
  const std::string doc = vmltest::WordXml(
      "<w:p><w:r><w:pict>" + std::string(kPauseShapetype) + kPauseGroup + "</w:pict></w:r></w:p>"
      "<w:p><w:r><w:pict><v:rect id=\"second\" style=\"width:100;height:100\"/></w:pict></w:r></w:p>");
  paused.host.script.breakAnswers.assign(200, 1);
  const ReadStats s1 = vmltest::ReadBlocks(plain, a, doc);
  const ReadStats s2 = vmltest::ReadBlocks(paused, b, doc);
  EXPECT_EQ(s1.status, 0);
  EXPECT_EQ(s2.status, 0);
  EXPECT_EQ(s1.shapes, 2);
  EXPECT_GT(s2.calls, s1.calls + 4);
  EXPECT_EQ(vmltest::WithoutBreakAnswers(plain.host.Trace()),
            vmltest::WithoutBreakAnswers(paused.host.Trace()));
  EXPECT_PAIRS_CLOSED(paused.host);
}

// A break after the first of three shapes of a group pauses; each later
// call sends one more shape, and the group's own end completes the drawing.
TEST(VmlRead, GroupPausesAfterEachShape) {
  HeapBalance balance;
  VmlPackage pkg(Xml("<v:group id=\"g\" style=\"position:absolute;width:100;height:100\">"
                     "<v:rect style=\"width:10;height:10\"/><v:rect style=\"width:10;height:10\"/>"
                     "<v:rect style=\"width:10;height:10\"/></v:group>"));
  State st(1);
  st.host.script.breakAnswers = {1, 1, 1, 1};
  uint16_t cache = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &cache, pkg.file(), pkg.vml()), 0);
  ASSERT_EQ(VMLFilePrepDrawing(&st.handle, 0, 0), 0);
  std::vector<uint32_t> dones;
  std::vector<size_t> rects;
  for (int k = 0; k < 6; ++k) {
    uint32_t done = 7;
    ASSERT_EQ(VMLFileReadDrawing(&st.handle, 0, cache, nullptr, nullptr, &done), 0);
    dones.push_back(done);
    size_t n = 0;
    for (const std::string& l : st.host.lines()) n += l.find("code=777") != std::string::npos;
    rects.push_back(n);
    if (done) break;
  }
  EXPECT_EQ(dones, (std::vector<uint32_t>{0, 0, 0, 1}));
  EXPECT_EQ(rects, (std::vector<size_t>{1, 2, 3, 3}));
  EXPECT_EQ(st.handle.drawingRecord, &st.info.drawing);
  EXPECT_TRUE(st.info.drawingFlags & kVMLDrawObjectPending);
  // The break at the root's own end completes the shape: a shape of one
  // element is done in one call whatever the host answers.
  ASSERT_EQ(VMLFinishDrawing(&st.handle, cache, 0), 0);
  VmlPackage single(Xml("<v:rect id=\"r\" style=\"width:10;height:10\"/>"));
  State one(1);
  one.host.script.breakAnswers = {1};
  const ReadStats s = vmltest::ReadPart(one, single);
  EXPECT_EQ(s.calls, 1);
}

// Foreign elements go to the callback; a non-zero answer ends the call with
// it, and the reader of the filter is put back where it was.
TEST(VmlRead, CallbackAnswerEndsTheCall) {
  HeapBalance balance;
  const std::string part = Xml("<v:shape id=\"s\" style=\"width:10;height:10\"><foo/><v:textbox><bar/></v:textbox></v:shape>");
  VmlPackage pkg(part);
  State st(1);
  CallbackLog log{&st.host};
  log.answerForeign = 5;
  const ReadStats stats = vmltest::ReadPart(st, pkg, 0, LogCallback, &log);
  EXPECT_EQ(stats.status, 5);
  EXPECT_NE(st.host.Trace().find("callback foo"), std::string::npos);
  EXPECT_EQ(st.host.Trace().find("callback bar"), std::string::npos);

  // Block mode: the filter's reader comes back to its place.
  State wst(0);
  VmlPackage empty(Xml(""));
  vmltest::Reader r(vmltest::WordXml("<w:p><w:pict>" + std::string("<v:rect id=\"q\" style=\"width:10;height:10\"/>") +
                                     "</w:pict><w:r/></w:p>"));
  vmltest::AddWordMap(r);
  O12TagRecord tag{};
  ASSERT_TRUE(vmltest::NextPict(r, &tag));
  const uint32_t root[2] = {tag.identity, tag.id};
  uint32_t shape = 0;
  uint16_t cache = 0;
  ASSERT_EQ(VMLBlockPrepDrawing(&wst.handle, &shape, &cache, root, empty.sheet(), r.get()), 0);
  ASSERT_EQ(shape, 0u);
  const uint32_t before = UTXMLGetPosition(r.get());
  uint32_t done = 0;
  EXPECT_EQ(VMLBlockReadDrawing(&wst.handle, shape, cache, r.get(), nullptr, nullptr, &done), 0);
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(UTXMLGetPosition(r.get()), before);
  ASSERT_EQ(UTXMLReadNextTag(r.get(), &tag, nullptr), 0u);
  EXPECT_TRUE((tag.flags & kO12TagEnd) && tag.id == vmltest::kWordPict) << "the block's end tag comes next";
}

// The drawing object goes out once: finished twice it is not sent again,
// and a prepare drops one that is pending.
TEST(VmlRead, DrawingObjectPendingUntilFinishedOnce) {
  HeapBalance balance;
  VmlPackage pkg(Xml("<v:rect id=\"r\" style=\"width:10;height:10;mso-top-percent:250;mso-left-percent:100\"/>"));
  State st(1);
  uint16_t cache = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &cache, pkg.file(), pkg.vml()), 0);
  ASSERT_EQ(VMLFilePrepDrawing(&st.handle, 0, 0), 0);
  uint32_t done = 0;
  ASSERT_EQ(VMLFileReadDrawing(&st.handle, 0, cache, nullptr, nullptr, &done), 0);
  EXPECT_EQ(done, 1u);
  EXPECT_TRUE(st.info.drawingFlags & kVMLDrawObjectPending);
  EXPECT_EQ(st.handle.flags, 3u);
  EXPECT_EQ(st.handle.topPercent, 250u);
  EXPECT_EQ(st.handle.leftPercent, 100u);
  EXPECT_EQ(VMLFinishDrawing(&st.handle, cache, 0), 0);
  EXPECT_FALSE(st.info.drawingFlags & kVMLDrawObjectPending);
  EXPECT_EQ(st.handle.drawingRecord, nullptr);
  EXPECT_EQ(st.handle.topPercent, 0u);
  EXPECT_EQ(VMLFinishDrawing(&st.handle, cache, 0), 0);

  ASSERT_EQ(VMLFilePrepDrawing(&st.handle, 0, 0), 0);
  ASSERT_EQ(VMLFileReadDrawing(&st.handle, 0, cache, nullptr, nullptr, &done), 0);
  ASSERT_EQ(VMLFilePrepDrawing(&st.handle, 0, 0), 0);
  EXPECT_EQ(st.info.drawingFlags, static_cast<uint32_t>(kVMLDrawFromShapeBookmark));
}

// A w:wrap applies to the top-level shape only.
TEST(VmlRead, WrapOfANestedShapeIsIgnored) {
  HeapBalance balance;
  VmlPackage pkg(Xml(""));
  State st(0);
  const std::string doc = vmltest::WordXml(
      "<w:p><w:pict><v:group id=\"g\" style=\"position:absolute;width:100;height:100\">"
      "<v:rect style=\"width:10;height:10\"><w10:wrap type=\"tight\"/></v:rect></v:group></w:pict></w:p>"
      "<w:p><w:pict><v:rect id=\"r\" style=\"position:absolute;width:10;height:10\">"
      "<w10:wrap type=\"topAndBottom\"/></v:rect></w:pict></w:p>");
  vmltest::Reader r(doc);
  vmltest::AddWordMap(r);
  std::vector<uint32_t> wraps;
  O12TagRecord tag{};
  while (vmltest::NextPict(r, &tag)) {
    const uint32_t root[2] = {tag.identity, tag.id};
    uint32_t shape = 0;
    uint16_t cache = 0;
    ASSERT_EQ(VMLBlockPrepDrawing(&st.handle, &shape, &cache, root, pkg.sheet(), r.get()), 0);
    uint32_t done = 0;
    ASSERT_EQ(VMLBlockReadDrawing(&st.handle, shape, cache, r.get(), nullptr, nullptr, &done), 0);
    wraps.push_back(st.info.position.wrapType);
    VMLFinishDrawing(&st.handle, cache, shape);
  }
  EXPECT_EQ(wraps, (std::vector<uint32_t>{0, 2}));
}

// A read from inside the callback of a read is refused, as are the calls
// that would scan or move the state under it; the outer read sends what it
// sends without them.
struct Nested {
  State* st;
  VmlPackage* pkg;
  UTXMLREADER* reader;
  std::vector<uint16_t> answers;
};
uint16_t NestedCallback(uint32_t isText, O12TagRecord*, UTXMLREADER* reader, const char16_t*, void* c) {
  if (isText) return 0;
  Nested* n = static_cast<Nested*>(c);
  VMLHandle* h = &n->st->handle;
  const uint32_t root[2] = {1, 2};
  uint32_t shape = 0, done = 0;
  uint16_t cache = 0;
  n->answers.push_back(VMLBlockPrepDrawing(h, &shape, &cache, root, n->pkg->sheet(), reader));
  n->answers.push_back(VMLBlockReadDrawing(h, 0, 0, reader, nullptr, nullptr, &done));
  n->answers.push_back(VMLFileReadDrawing(h, 0, 0, nullptr, nullptr, &done));
  n->answers.push_back(VMLFilePrepDrawing(h, 0, 0));
  n->answers.push_back(VMLFinishDrawing(h, 0, 0));
  n->answers.push_back(VMLFileCache(h, &cache, n->pkg->file(), n->pkg->vml()));
  n->answers.push_back(VMLRestoreData(h, 1));
  // Queries may change the current part; the read takes its own back.
  uint32_t count = 0;
  VMLGetShapeCnt(h, 0, &count);
  return 0;
}

TEST(VmlRead, NestedReadsAreRefusedWhileAReadRuns) {
  HeapBalance balance;
  const std::string part = Xml(
      "<v:group id=\"g\" style=\"position:absolute;width:100;height:100\">"
      "<v:rect style=\"width:10;height:10\"><foo/></v:rect><v:oval style=\"width:10;height:10\"/></v:group>");
  VmlPackage pa(part), pb(part), other(Xml("<v:rect id=\"o\"/>"));
  State plain(1), nested(1);
  ReadStats s1 = vmltest::ReadPart(plain, pa);
  Nested n{&nested, &other, nullptr, {}};
  ReadStats s2 = vmltest::ReadPart(nested, pb, 0, NestedCallback, &n);
  EXPECT_EQ(s1.status, 0);
  EXPECT_EQ(s2.status, 0);
  ASSERT_EQ(n.answers.size(), 14u) << "the callback saw <foo> and </foo>";
  EXPECT_EQ(n.answers, std::vector<uint16_t>(14, 15));
  EXPECT_EQ(plain.host.Trace(), nested.host.Trace());
  uint32_t count = 0;
  EXPECT_EQ(VMLGetShapeCnt(&nested.handle, 1, &count), 15) << "no part was cached from the callback";
}

// The argument checks of the reading calls.
TEST(VmlRead, BadArgumentsAnswer15) {
  HeapBalance balance;
  VmlPackage pkg(Xml("<v:rect id=\"r\"/>"));
  State st(1);
  uint16_t cache = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &cache, pkg.file(), pkg.vml()), 0);
  VMLHandle none{};
  uint32_t done = 7, shape = 9;
  uint16_t index = 9;
  const uint32_t root[2] = {1, 1};
  vmltest::Reader r(Xml(""));
  struct Case {
    const char* what;
    uint16_t status;
  } cases[] = {
      {"prep: no state", VMLFilePrepDrawing(&none, 0, 0)},
      {"prep: shape -1", VMLFilePrepDrawing(&st.handle, -1, 0)},
      {"read: null reader", VMLBlockReadDrawing(&st.handle, 0, cache, nullptr, nullptr, nullptr, &done)},
      {"read: null done", VMLBlockReadDrawing(&st.handle, 0, cache, r.get(), nullptr, nullptr, nullptr)},
      {"read: shape -1", VMLFileReadDrawing(&st.handle, 0xFFFFFFFFu, cache, nullptr, nullptr, &done)},
      {"read: shape past count", VMLFileReadDrawing(&st.handle, 1, cache, nullptr, nullptr, &done)},
      {"read: cache past count", VMLFileReadDrawing(&st.handle, 0, 1, nullptr, nullptr, &done)},
      {"read: cache 0xFFFF", VMLFileReadDrawing(&st.handle, 0, kVMLNoIndex, nullptr, nullptr, &done)},
      {"block prep: null part", VMLBlockPrepDrawing(&st.handle, &shape, &index, root, nullptr, r.get())},
      {"block prep: null root", VMLBlockPrepDrawing(&st.handle, &shape, &index, nullptr, pkg.sheet(), r.get())},
      {"finish: null handle", VMLFinishDrawing(nullptr, cache, 0)},
      {"finish: shape -1", VMLFinishDrawing(&st.handle, cache, 0xFFFFFFFFu)},
      {"finish: shape past count", VMLFinishDrawing(&st.handle, cache, 1)},
      {"finish: cache past count", VMLFinishDrawing(&st.handle, 1, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, 15) << c.what;
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(shape, 0xFFFFFFFFu);
  EXPECT_EQ(index, kVMLNoIndex);
  // An inline part has no reader of its own: the file road refuses it.
  VmlPackage empty(Xml(""));
  vmltest::Reader w(vmltest::WordXml("<w:pict><v:rect id=\"q\"/></w:pict>"));
  vmltest::AddWordMap(w);
  O12TagRecord tag{};
  ASSERT_TRUE(vmltest::NextPict(w, &tag));
  const uint32_t pict[2] = {tag.identity, tag.id};
  ASSERT_EQ(VMLBlockPrepDrawing(&st.handle, &shape, &index, pict, empty.sheet(), w.get()), 0);
  ASSERT_EQ(shape, 0u);
  EXPECT_EQ(VMLFileReadDrawing(&st.handle, shape, index, nullptr, nullptr, &done), 15);
}

// Shapes and shapetypes inside the shapetype being read for a shape are
// passed over: reading them would read the shapetype again.
TEST(VmlRead, ShapesInsideAShapetypeReadArePassedOver) {
  HeapBalance balance;
  State st(1);
  vmltest::AddInlinePart(st.get(), u"part");
  struct Case {
    const char* xml;
    uint32_t flags;
    bool skipped;
  } cases[] = {
      {"<v:shape id=\"in\"><v:rect/></v:shape><v:oval/>", kVMLReadShapeTypeContent, true},
      {"<v:shapetype id=\"in\"><v:rect/></v:shapetype><v:oval/>", kVMLReadShapeTypeContent | kVMLReadShapeTypeOpen, true},
      {"<v:shapetype id=\"out\"><v:rect/></v:shapetype><v:oval/>", 0, true},
  };
  for (const Case& c : cases) {
    vmltest::Reader r(Xml(c.xml));
    O12TagRecord tag{};
    ASSERT_EQ(UTXMLReadNextTag(r.get(), &tag, nullptr), 0u);  // <xml>
    ASSERT_EQ(UTXMLReadNextTag(r.get(), &tag, nullptr), 0u);
    st.get()->readingFlags = c.flags;
    EXPECT_EQ(VMLDispatchElement(&tag, r.get(), st.get()), 0) << c.xml;
    EXPECT_EQ(st.info.frameCount, 0) << c.xml;
    ASSERT_EQ(UTXMLReadNextTag(r.get(), &tag, nullptr), 0u);
    EXPECT_EQ(tag.id, c.skipped ? static_cast<uint32_t>(kVMLTagOval) : 0u) << c.xml;
  }
  st.get()->readingFlags = 0;
}

// href: the target before '#' and the location after it, each only when
// given; a value without '#' registers no location.
TEST(VmlRead, HyperlinkRegistersWhatIsGiven) {
  HeapBalance balance;
  struct Case {
    const char* href;
    const char* expect;  // the reference properties sent, in order
  } cases[] = {
      {"http://a.example/b", "128"},
      {"http://a.example/b#loc", "128 512"},
      {"#loc", "512"},
      {"#", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    VmlPackage pkg(Xml(std::string("<v:rect id=\"r\" href=\"") + c.href + "\" style=\"width:10;height:10\"/>"));
    State st(1);
    vmltest::ReadPart(st, pkg);
    std::string props;
    bool begun = false;
    const std::vector<std::string>& lines = st.host.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      // The drawing object's own reference (16384) is not the hyperlink's.
      if (l.rfind("#111 ", 0) == 0 && i + 1 < lines.size() &&
          lines[i + 1].find("property=16384 ") != std::string::npos) {
        ++i;
        continue;
      }
      begun |= l.rfind("#111 ", 0) == 0;
      if (l.rfind("#146 ", 0) == 0) {
        const size_t p = l.find("property=");
        props += (props.empty() ? "" : " ") + l.substr(p + 9, l.find(' ', p) - p - 9);
      }
      if (l.rfind("#64 ", 0) == 0) {
        EXPECT_EQ(l.find("length=4294967295"), std::string::npos) << c.href;
      }
    }
    EXPECT_EQ(props, c.expect) << c.href;
    EXPECT_EQ(begun, *c.expect != 0) << c.href;
    EXPECT_PAIRS_CLOSED(st.host);
  }
}


// Lines of the trace holding `what`.
int CountLines(const std::vector<std::string>& lines, const std::string& what) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(what) != std::string::npos;
  return n;
}

// A text box nested in the text box being sent at the same shape level
// (directly or inside a div) is read as its content: one text frame, every
// text still sent. A shape inside the content opens a frame for its own text
// box, down to eight shape levels; deeper ones are read as content too.
TEST(VmlRead, NestedTextBoxesAreReadAsContent) {
  std::string deep, deepEnd;
  for (int k = 0; k < 12; ++k) {
    deep += "<v:rect style=\"width:10;height:10\"><v:textbox>b";
    deepEnd += "</v:textbox></v:rect>";
  }
  std::string eight, sevenEnd;
  for (int k = 0; k < 8; ++k) eight += "<v:rect style=\"width:10;height:10\"><v:textbox>b";
  for (int k = 0; k < 7; ++k) sevenEnd += "</v:textbox></v:rect>";
  const struct {
    std::string inner;
    int frames;
  } cases[] = {
      {"<v:textbox>b<v:textbox>c</v:textbox></v:textbox>", 1},
      {"<div><v:textbox>b</v:textbox></div><v:textbox>c</v:textbox>", 1},
      {"<v:rect style=\"width:10;height:10\"><v:textbox>b<v:textbox>c</v:textbox></v:textbox></v:rect>", 2},
      {"<v:rect style=\"width:10;height:10\"><v:textbox>b</v:textbox></v:rect>"
       "<v:rect style=\"width:10;height:10\"><v:textbox>c</v:textbox></v:rect>", 3},
      {deep + "<div>c</div>" + deepEnd, 9},
      // A shape left open inside a box: the box's end is read as its start was.
      {"<v:textbox>b<v:rect style=\"width:10;height:10\"></v:textbox>c", 1},
      {eight + "<v:rect style=\"width:10;height:10\"></v:textbox></v:rect>" + sevenEnd + "<div>c</div>", 9},
  };
  for (const auto& c : cases) {
    HeapBalance balance;
    State st(1);
    VmlPackage pkg(Xml("<v:shape id=\"s\" style=\"position:absolute;width:100;height:50\">"
                       "<v:textbox><div>a</div>" + c.inner + "</v:textbox></v:shape>"));
    vmltest::ReadPart(st, pkg);
    EXPECT_EQ(CountLines(st.host.lines(), "code=804 "), c.frames) << c.inner;
    EXPECT_EQ(CountLines(st.host.lines(), "code=805 "), c.frames) << c.inner;
    const std::string trace = st.host.Trace();
    for (const char* t : {"a", "b", "c"})
      EXPECT_NE(trace.find(std::string("text=\"") + t + "\""), std::string::npos) << c.inner << " " << t;
    EXPECT_PAIRS_CLOSED(st.host);
    EXPECT_EQ(st.info.frameCount, 0);
  }
}

}  // namespace
