// Pens, brushes, images and the drawing object, driven directly: the
// handlers on v:stroke, v:fill and v:imagedata start tags inside a shape's
// frame, their output, image references checked against Python's zipfile,
// the picture at a shape's end and the drawing object of a finished
// drawing.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "host_check.h"
#include "vml/vml_read.h"
#include "paint_fixture.h"

namespace {

using vmltest::State;
using vmltest::Words;
using vmltest::Xml;
using vmltest::kRelNs;

constexpr auto Attribute = vmltest::AttributeWords;

// A package with one VML part whose shapes name every image relation of
// the part: rId2 deflated, rId4 stored, rId5 an empty member, rId6 a
// member that is not there, rId3 external.
class ImagePackage {
 public:
  // Builds the archive in memory and opens it down to the VML part. A step that fails returns
  // early and leaves the later handles null, which a test sees when Cache answers false.
  ImagePackage() {
    // The opening tag only; what is appended to it must end with the closing Relationships tag.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    zavtest::ZipBuilder z;
    z.Add("_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                                "officeDocument/2006/relationships/officeDocument\" "
                                "Target=\"xl/sheet1.xml\"/></Relationships>");
    z.Add("xl/sheet1.xml", "<worksheet/>");
    // Targets are relative to the folder of the part that owns the relationships: from xl/ this
    // one leads to xl/drawings/vmlDrawing1.vml, and from there ../media/image1.png leads to
    // xl/media/image1.png.
    z.Add("xl/_rels/sheet1.xml.rels", rels + "<Relationship Id=\"rId1\" Type=\"" +
                                          vmltest::kVmlDrawingType +
                                          "\" Target=\"drawings/vmlDrawing1.vml\"/></Relationships>");
    std::string shapes;
    for (const char* id : {"rId2", "rId3", "rId4", "rId5", "rId6"}) {
      shapes += std::string("<v:shape id=\"") + id + "\"><v:imagedata o:relid=\"" + id + "\"/></v:shape>";
    }
    z.Add("xl/drawings/vmlDrawing1.vml", Xml(shapes));
    auto image = [](const char* id, const char* target, bool external = false) {
      return std::string("<Relationship Id=\"") + id + "\" Type=\"" + vmltest::kImageType +
             "\" Target=\"" + target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
    };
    z.Add("xl/drawings/_rels/vmlDrawing1.vml.rels",
          rels + image("rId2", "../media/image1.png") + image("rId3", "http://example.com/a.png", true) +
              image("rId4", "../media/image2.png") + image("rId5", "../media/empty.png") +
              image("rId6", "../media/gone.png") + "</Relationships>");
    // A run of 300 equal letters, so that deflating makes the member shorter and its stored size
    // differs from its length of 303. The next member is stored as it is, 18 bytes.
    z.Add("xl/media/image1.png", std::string(300, 'a') + "png");
    z.Add("xl/media/image2.png", "stored image bytes", zavtest::ZipBuilder::kStored);
    z.Add("xl/media/empty.png", "", zavtest::ZipBuilder::kStored);
    // Kept as a member because two readers need the same bytes: the memory file opened below and
    // PythonRanges, which writes them to disk.
    bytes_ = z.Finish();
    // The steps depend on each other: file, package, sheet, then the VML part through the sheet's
    // own rId1, which is a different relationship from the package's rId1.
    if (IOOpenMemory(&file_, bytes_.data(), bytes_.size(), 0) != 0) return;
    if (PKGInit(file_, &pkg_) != 0) return;
    if (PKGOpenFileByRelId(&sheet_, u"rId1", pkg_) != 0) return;
    PKGOpenFileByRelId(&vml_, u"rId1", sheet_);
  }
  // Closes in the reverse order of opening, parts before the package and the package before the
  // file it reads. The file needs the null test because its Close is called through the handle
  // itself.
  ~ImagePackage() {
    PKGCloseFile(vml_);
    PKGCloseFile(sheet_);
    PKGDeinit(pkg_);
    if (file_) file_->Close(file_);
  }
  // The handles are closed by the destructor, so a copy would close them a second time.
  ImagePackage(const ImagePackage&) = delete;
  ImagePackage& operator=(const ImagePackage&) = delete;

  // Caches the VML part in st (its current part).
  bool Cache(State& st) {
    uint16_t index = kVMLNoIndex;
    // A null part means that the constructor gave up. The index is dropped, as the tests work on
    // the part that has just become current.
    return vml_ && VMLFileCache(&st.handle, &index, file_, vml_) == 0;
  }
  PKGFile* vml() const { return vml_; }

  // (data offset, stored size) of each member by Python's zipfile.
  std::vector<std::pair<long, long>> PythonRanges(const std::vector<std::string>& members) const {
    std::vector<std::pair<long, long>> out;
    // mkstemp writes the chosen name over the six X's, so the template has to be a writable array
    // and not a literal.
    char path[] = "/tmp/zav_vml_paintXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return out;
    // A short write would give Python a broken archive, so the result is kept and the script is
    // started only when the whole archive was written.
    const bool written = write(fd, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
    close(fd);
    // The member names are joined with blanks and read by a shell, so they must hold no blanks or
    // characters special to it. The script prints a pair of numbers per member, in the order asked
    // for.
    std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR + "/tests/vml/member_ranges.py " + path;
    for (const std::string& m : members) cmd += " " + m;
    if (FILE* p = written ? popen(cmd.c_str(), "r") : nullptr) {
      long a = 0, b = 0;
      while (std::fscanf(p, "%ld %ld", &a, &b) == 2) out.emplace_back(a, b);
      pclose(p);
    }
    // Reached whether or not the script ran, so the temporary file goes in both cases. A failure
    // shows up as a list that is too short, which the caller has to check.
    std::remove(path);
    return out;
  }

 private:
  std::string bytes_;
  HIOFILE file_ = nullptr;
  PKGFile* pkg_ = nullptr;
  PKGFile* sheet_ = nullptr;
  PKGFile* vml_ = nullptr;
};

// Pushes the frame of a v:rect placed at (x, y, width, height) with
// coordinates cw x ch from (ox, oy), as the shape handlers leave it.
void OpenShape(VMLState* s, int32_t x = 100, int32_t y = 200, int32_t width = 1440, int32_t height = 720,
               int32_t ox = 0, int32_t oy = 0, int32_t cw = 2000, int32_t ch = 1000) {
  // The fields are written straight into the frame, without VMLApplyShapeStyle, so the trace holds
  // paint calls and no drawing object. The default coordinates of 2000 x 1000 differ from the 1440
  // x 720 box on purpose: a crop scaled by the wrong pair gives a visibly wrong number.
  const O12TagRecord tag = {kVMLNsVml, kVMLTagRect, 0, kVMLGroupVml};
  ASSERT_EQ(VMLPushFrame(&tag, nullptr, s), 0);
  VMLFrame* f = s->topFrame;
  f->x = x;
  f->y = y;
  f->width = width;
  f->height = height;
  f->originX = ox;
  f->originY = oy;
  f->coordWidth = cw;
  f->coordHeight = ch;
}

using Handler = uint16_t (*)(const O12TagRecord*, UTXMLREADER*, VMLState*);

// Runs handler on the first start tag with tag id `id` of body.
uint16_t Handle(Handler handler, uint32_t id, const std::string& body, VMLState* s) {
  vmltest::Reader r(Xml(body));
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one.
  EXPECT_TRUE(r.ok());
  O12TagRecord tag;
  while (UTXMLReadNextTag(r.get(), &tag, nullptr) == 0) {
    // The group is compared as well as the id, since an id counts within its group. The handler
    // runs while the reader still stands on the tag, whose attributes it has to read.
    if (!(tag.flags & kO12TagEnd) && tag.group == kVMLGroupVml && tag.id == id) {
      return handler(&tag, r.get(), s);
    }
  }
  // Recorded here as well as returned, so that callers that ignore the status still fail. 0xFFFF
  // can't pass for the 0 that the others expect.
  ADD_FAILURE() << "no tag " << id << " in " << body;
  return 0xFFFF;
}

uint16_t Stroke(const std::string& attrs, VMLState* s) {
  return Handle(VMLHandleStroke, kVMLTagStroke, "<v:stroke " + attrs + "/>", s);
}
uint16_t Fill(const std::string& attrs, VMLState* s) {
  // The namespace goes on the element itself so that attrs may use r:id.
  return Handle(VMLHandleFill, kVMLTagFill, std::string("<v:fill") + kRelNs + " " + attrs + "/>", s);
}
uint16_t ImageData(const std::string& attrs, VMLState* s) {
  return Handle(VMLHandleImageData, kVMLTagImagedata,
                std::string("<v:imagedata") + kRelNs + " " + attrs + "/>", s);
}

std::string PenWords(const VMLShapeBlock& b) {
  // The pen's 20 bytes are five words and each line end's 24 bytes are six. Reading the raw
  // structures also pins their layout, not just their values.
  return Words(&b.pen, 20) + " |" + Words(&b.lineStart, 24) + " |" + Words(&b.lineEnd, 24);
}

TEST(VmlPaint, StrokeAttributes) {
  // A line end as it stands when no arrow was given: 24, kind 0, and 65537, which is 1 << 16 | 1,
  // twice. With startarrow classic, wide and long the words become 3 << 16 | 1 = 196609 and 3 <<
  // 16 | 3 = 196611, and the fifth is 6. An unknown kind such as spear leaves the default, while
  // doublechevron is drawn as kind 1, like block.
  const std::string kEnd = " | 24 0 65537 65537 0 0";
  // Opacity goes to 0..255 and is repeated in three bytes: 0.5 gives 127, so 0x7F7F7F = 8355711. A
  // bare number above 1 is a percent: 2 gives 5, 0x050505 = 328965, and 300 gives 765, of which &
  // 255 leaves 253, 0xFDFDFD = 16645629.
  const struct {
    const char* attrs;
    // The first word adds dash, cap and join: 4611 is 0x1000 bevel + 0x200 flat + dash 3. The
    // default width 15 also stands in for a weight that can't be read, and 2pt is 40. Colours keep
    // red in the low byte, so #123456 is 0x563412 = 5649426. Of a custom pattern only the first
    // three pairs count, so the 9 9 at the end of the longest one changes nothing.
    std::string pen;  // pen words | start | end
  } kCases[] = {
      {"", " 512 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"dash\"", " 513 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"shortdot\"", " 514 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"longdashdot\"", " 515 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"longdashdotdot\"", " 516 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"longDashDot\" joinstyle=\"Bevel\"", " 4611 15 15 0 0" + kEnd + kEnd},
      // Custom patterns: (dash, gap) pairs into at most three slots.
      {"dashstyle=\"4 3\"", " 513 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"1 1\"", " 514 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"4 3 1 3\"", " 515 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"4 3 1 3 1 3\"", " 516 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"1 1 1 1 1 1 9 9\"", " 514 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"2 2 2 2 2 2\"", " 513 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"3 3 3 3\"", " 513 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"1 0 1 3 4 3\"", " 515 15 15 0 0" + kEnd + kEnd},  // a zero gap joins dashes
      {"dashstyle=\"0 0\"", " 512 15 15 0 0" + kEnd + kEnd},
      {"dashstyle=\"dotted\"", " 512 15 15 0 0" + kEnd + kEnd},
      {"joinstyle=\"miter\"", " 8704 15 15 0 0" + kEnd + kEnd},
      {"joinstyle=\"bevel\" endcap=\"round\"", " 4352 15 15 0 0" + kEnd + kEnd},
      {"joinstyle=\"sharp\" endcap=\"square\"", " 0 15 15 0 0" + kEnd + kEnd},
      // Opacity: a fraction, 65536ths, a percent; kept & 255.
      {"opacity=\"0.5\"", " 512 15 15 0 8355711" + kEnd + kEnd},
      {"opacity=\"50%\"", " 512 15 15 0 8355711" + kEnd + kEnd},
      {"opacity=\"32768f\"", " 512 15 15 0 8355711" + kEnd + kEnd},
      {"opacity=\"2\"", " 512 15 15 0 328965" + kEnd + kEnd},
      {"opacity=\"300\"", " 512 15 15 0 16645629" + kEnd + kEnd},
      {"color=\"red\" weight=\"2pt\"", " 512 40 40 255 0" + kEnd + kEnd},
      {"color=\"#123456\" weight=\"bogus\"", " 512 15 15 5649426 0" + kEnd + kEnd},
      {"startarrow=\"classic\" startarrowwidth=\"wide\" startarrowlength=\"long\" "
       "endarrow=\"oval\" endarrowwidth=\"narrow\" endarrowlength=\"medium\"",
       " 512 15 15 0 0 | 24 3 196609 196611 6 0 | 24 5 65537 65538 6 0"},
      {"startarrow=\"block\" endarrow=\"doublechevron\" endarrowwidth=\"medium\"",
       " 512 15 15 0 0 | 24 1 65537 65537 6 0 | 24 1 131073 131073 6 0"},
      {"startarrow=\"spear\" startarrowlength=\"huge\"", " 512 15 15 0 0" + kEnd + kEnd},
  };
  // A new State per case, since the handler leaves attributes that were not given as they are and
  // values of one case would reach the next.
  for (const auto& c : kCases) {
    State st;
    VMLState* s = st.get();
    OpenShape(s);
    EXPECT_EQ(Stroke(c.attrs, s), 0) << c.attrs;
    EXPECT_EQ(PenWords(s->shape), c.pen) << c.attrs;
  }
  // Both calls go to one shape, so the second also shows that a later value replaces an earlier
  // one outside a shapetype's content.
  State st;
  OpenShape(st.get());
  Stroke("on=\"false\"", st.get());
  EXPECT_EQ(st.get()->shape.strokeOn, 0u);
  Stroke("on=\"t\"", st.get());
  EXPECT_EQ(st.get()->shape.strokeOn, 1u);
  EXPECT_EQ(st.get()->shape.strokePresence, 1u);
}

// While a shapetype's content is read for a shape, what the shape gave
// stays; the rest is taken from the shapetype.
TEST(VmlPaint, ShapeValuesWinOverItsShapetype) {
  State st;
  VMLState* s = st.get();
  OpenShape(s);
  Stroke("color=\"red\" dashstyle=\"dash\"", s);
  Fill("color=\"red\" on=\"f\"", s);
  // From here on the handlers fill gaps only. The two calls above stand for the shape's own
  // children, so they have to come before the flag.
  s->readingFlags |= kVMLReadShapeTypeContent;
  Stroke("color=\"blue\" dashstyle=\"dot\" joinstyle=\"bevel\" endarrow=\"open\"", s);
  Fill("color=\"blue\" on=\"t\" type=\"gradient\"", s);
  EXPECT_EQ(s->shape.pen.color, 0xFFu);
  // Dash 1 is the shape's, the bevel 0x1000 comes from the shapetype, and 0x200 is the flat cap
  // that neither of them changed.
  EXPECT_EQ(s->shape.pen.style, 0x1201u);
  EXPECT_EQ(s->shape.lineEnd.style, 2u);
  EXPECT_EQ(s->shape.fillColor, 0xFFu);
  // An "off" given by the shape counts as given: the zero must not be taken for a missing value
  // and overwritten by the shapetype's on="t".
  EXPECT_EQ(s->shape.fillOn, 0u);
  EXPECT_EQ(s->shape.fillType, 1u);
}

// Focus values: fractions become percent, values beyond 100 become 0.
TEST(VmlPaint, FillFocusValues) {
  // A number of at most 1 in size is a fraction, so 0.5 is 50 and -1 is -100, while 2 is already a
  // percent. Positions have no such limit and are cut to 16 bits: 70000 - 65536 = 4464, and -3
  // becomes 65533. A comma or a blank parts x from y.
  const struct {
    const char* attrs;
    int32_t focus;
    uint16_t x, y;
  } kCases[] = {
      {"focus=\"0.5\"", 50, 0, 0},        {"focus=\"-1\"", -100, 0, 0},
      {"focus=\"30%\"", 30, 0, 0},        {"focus=\"2\"", 2, 0, 0},
      {"focus=\"150\"", 0, 0, 0},         {"focus=\"-1e300\"", 0, 0, 0},
      {"focus=\"nan\"", 0, 0, 0},         {"focusposition=\".5,.25\"", 0, 50, 25},
      {"focusposition=\"1 40%\"", 0, 100, 40}, {"focusposition=\"70000,-3\"", 0, 4464, 65533},
      {"focusposition=\",\"", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    State st;
    VMLState* s = st.get();
    OpenShape(s);
    EXPECT_EQ(Fill(c.attrs, s), 0);
    EXPECT_EQ(s->shape.fillFocus, c.focus) << c.attrs;
    EXPECT_EQ(s->shape.fillFocusX, c.x) << c.attrs;
    EXPECT_EQ(s->shape.fillFocusY, c.y) << c.attrs;
  }
}

// Every kind of brush, the pen and its line ends, as one golden trace.
TEST(VmlPaint, PensAndBrushesAsGoldenTrace) {
  vmltest::HeapBalance balance;
  ImagePackage pkg;
  State st;
  ASSERT_TRUE(pkg.Cache(st));
  VMLState* s = st.get();
  s->host.HostPutGraphicsAttribute = Attribute;
  // One State serves all cases, so object ids run on from 7 and the final count tells how many
  // objects were made.
  st.info.objectNumber = 7;
  const struct {
    const char* name;
    const char* fill;
    const char* stroke;
    bool hidden;
  } kCases[] = {
      {"defaults", "", "", false},
      {"fill off, opacity 0.5, stroke off", "on=\"f\" color=\"red\" opacity=\"0.5\"", "on=\"f\"", false},
      {"hidden frame", "color=\"red\" opacity=\"0.5\"", "dashstyle=\"dash\"", true},
      {"gradient, angle 0, darken(128)",
       "type=\"gradient\" color=\"#4080FF\" color2=\"fill darken(128)\" angle=\"0\"", "", false},
      {"gradient, angle 90, colour 2 given, focus 50%",
       "type=\"gradient\" angle=\"90\" color2=\"yellow\" focus=\"50%\"", "", false},
      {"gradient, angle -45, focus -50 gains 100", "type=\"gradient\" angle=\"-45\" focus=\"-0.5\"", "",
       false},
      {"gradient, angle -45, focus 30 loses 100", "type=\"gradient\" angle=\"-45\" focus=\"0.3\"", "", false},
      {"gradient, lighten(64) and a negative lighten that must not spill",
       "type=\"gradient\" color=\"#408000\" color2=\"fill lighten(64)\"", "", false},
      {"", "type=\"gradient\" color=\"#408000\" color2=\"fill lighten(-100)\"", "", false},
      {"", "type=\"gradient\" color=\"#408000\" color2=\"fill darken(999)\"", "", false},
      {"radial, focus 100%, position .5,.25",
       "type=\"gradientRadial\" focus=\"100%\" focusposition=\"0.5,0.25\" opacity=\"0.25\"", "", false},
      {"tile picture with title and opacity",
       "type=\"tile\" r:id=\"rId2\" opacity=\"0.25\" o:title=\"tex\"", "", false},
      {"frame picture", "type=\"frame\" o:relid=\"rId4\"", "", false},
      {"pattern without an image is solid", "type=\"pattern\" color=\"lime\" o:relid=\"rId9\"", "", false},
      {"tile from src", "type=\"tile\" src=\"file:///c:/x.png\"", "", false},
      {"arrows, cap and join",
       "", "startarrow=\"diamond\" endarrow=\"classic\" endarrowlength=\"long\" endcap=\"flat\" joinstyle=\"miter\"",
       false},
  };
  for (const auto& c : kCases) {
    // A case without a name gets no heading, so its calls continue the section of the case before
    // it.
    if (*c.name) st.host.Record(std::string("== ") + c.name);
    OpenShape(s);
    // Set after the push, which creates the frame, and before the output, which has to see it.
    if (c.hidden) s->topFrame->flags |= 2;
    EXPECT_EQ(Fill(c.fill, s), 0) << c.name;
    EXPECT_EQ(Stroke(c.stroke, s), 0) << c.name;
    // Runs after both handlers because they only collect values; a brush can be chosen once its
    // type, picture and colours are all known.
    VMLOutputPenBrush(s);
    const O12TagRecord end = {kVMLNsVml, kVMLTagRect, kO12TagEnd, kVMLGroupVml};
    s->readingFlags |= kVMLReadInShape;  // no break call
    // Pops the frame, so that the next case starts its shape at the same depth.
    VMLEndShape(&end, nullptr, s);
  }
  // The two tiles and the frame picture take an id each, 7 to 9. The pattern whose relationship is
  // unknown falls back to a solid brush and takes none.
  EXPECT_EQ(st.info.objectNumber, 10u);  // three picture brushes
  EXPECT_PAIRS_CLOSED(st.host);
  EXPECT_GOLDEN(st.host.Trace(), "tests/vml/golden/brushes.trace",
                "One shape per case (named by its == line): the fill and stroke handlers\n"
                "on the shape's children, then the pen and brush output. Brush 275 is\n"
                "{style, colour, handle, transparency}: 0 solid, 1 none, 6 gradient with the\n"
                "host's gradient id, 8 picture with the picture brush's object id. A gradient\n"
                "sends colour 2 (264) and 177 {kind, a, b, angle, 0}: angle 0 gives 90 and 90\n"
                "gives 0; darken(128) of 0xFF8040 gives 0x7F4020; lighten(-100) stays white\n"
                "0xFFFFFF (each channel clamped); darken(999) is the fill colour. A picture brush is\n"
                "the image reference (range of image1.png, deflated: extra 8192; image2.png\n"
                "stored), then object 0xA0150000 with tiling 271 ({3,0,0,0,0} tile, {0, 1440,\n"
                "720, 0, 0} frame) and its graphic object (flags 16, width 1440 at byte 56, 8 at\n"
                "140, image id at 160, title at 192). Pen 274 {style, width, width, colour,\n"
                "opacity}: style 5 when the stroke is off or the frame hidden; line ends 276\n"
                "and 277 {24, kind, width<<16|1, width<<16|length, 6 when given, 0}.");
}

// Attributes are unordered: a fill gives the same host calls whatever the
// order of its picture, title and other attributes, and a relationship
// picture wins over a src one wherever each stands.
TEST(VmlPaint, FillCallsFollowNoAttributeOrder) {
  ImagePackage pkg;
  const std::vector<std::vector<std::string>> kFills = {
      {"o:relid=\"rId4\"", "o:title=\"tex\"", "type=\"frame\"", "color2=\"#ffffe1\""},
      {"r:id=\"rId2\"", "o:title=\"a\"", "src=\"file:///c:/x.png\"", "type=\"tile\""},
      {"src=\"file:///c:/x.png\"", "o:title=\"b\"", "opacity=\"0.5\""},
  };
  for (const auto& attrs : kFills) {
    // Permutes indices and not the strings. They start in ascending order, which next_permutation
    // needs to go through every order before it stops: 4! = 24 runs for the first fill and 3! = 6
    // for the others.
    std::vector<size_t> order(attrs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::string first;
    do {
      // A new State per order, so that reference and object ids start from the same values and the
      // traces can be compared as text.
      State st;
      ASSERT_TRUE(pkg.Cache(st));
      VMLState* s = st.get();
      s->host.HostPutGraphicsAttribute = Attribute;
      OpenShape(s);
      std::string written;
      for (size_t i : order) written += attrs[i] + " ";
      EXPECT_EQ(Fill(written, s), 0) << written;
      VMLOutputPenBrush(s);
      // The first order sets the measure for the rest. This relies on its trace not being empty,
      // which holds because these fills have a picture to reference.
      if (first.empty()) first = st.host.Trace();
      else EXPECT_EQ(st.host.Trace(), first) << written;
      // A test for the prefix: rfind from position 0 can match only at the start. It looks at the
      // fill as listed, not as permuted, so it picks the case that has both kinds of picture.
      if (attrs[0].rfind("r:id", 0) == 0) {
        EXPECT_EQ(st.host.Trace().find("file:///"), std::string::npos) << written;
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

// Byte ranges of image references equal the member data of the archive
// as Python's zipfile reads it; stored members send no extra code, the
// package locator goes inside the reference, an encrypted package sends 256.
TEST(VmlPaint, ImageRangesMatchZipfile) {
  vmltest::HeapBalance balance;
  ImagePackage pkg;
  // Python reads the very same archive, so the ranges are checked against a second implementation
  // and not against numbers copied from this one.
  const auto python = pkg.PythonRanges({"xl/media/image1.png", "xl/media/image2.png"});
  ASSERT_EQ(python.size(), 2u);
  struct Property {
    uint32_t property, value, value2;
  };
  // Static because the hook is a plain function pointer: the lambda can't capture, but may use a
  // static. For the same reason it is cleared by hand, in case the test runs more than once in a
  // process.
  static std::vector<Property> seen;
  seen.clear();
  for (const char* rid : {"rId2", "rId4"}) {
    State st;
    ASSERT_TRUE(pkg.Cache(st));
    VMLState* s = st.get();
    s->host.HostSetReferenceProperty = [](uint32_t p, uint32_t v, uint32_t v2, void*, void*) -> uint32_t {
      seen.push_back({p, v, v2});
      return 0;
    };
    OpenShape(s);
    ASSERT_EQ(ImageData(std::string("o:relid=\"") + rid + "\"", s), 0);
  }
  // Makes the indexing below valid. The exact count at the end is what shows that the stored
  // member sent its range and nothing more.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].property, 8u);
  EXPECT_EQ(static_cast<long>(seen[0].value), python[0].first);
  EXPECT_EQ(static_cast<long>(seen[0].value2), python[0].second);
  EXPECT_EQ(seen[1].property, 8192u);  // deflated
  EXPECT_EQ(seen[2].property, 8u);
  EXPECT_EQ(static_cast<long>(seen[2].value), python[1].first);
  EXPECT_EQ(static_cast<long>(seen[2].value2), python[1].second);
  EXPECT_EQ(seen.size(), 3u);

  State st;
  ASSERT_TRUE(pkg.Cache(st));
  // Both settings have to be in place before the image is read, as the reference is sent by the
  // image handler. Code 256 then takes the place of 8 with the same offset and size, and the
  // locator comes first inside the reference.
  VMLSetEncrypted(&st.handle, 1);
  VMLSetPackageLocatorId(&st.handle, 42);
  OpenShape(st.get());
  ASSERT_EQ(ImageData("o:relid=\"rId4\"", st.get()), 0);
  EXPECT_EQ(st.host.Trace(),
            "#111 HostBeginReference rec={-1} -> 1\n"
            "#146 HostSetReferenceProperty property=1 value=42 value2=0\n"
            "#146 HostSetReferenceProperty property=256 value=" +
                std::to_string(python[1].first) + " value2=" + std::to_string(python[1].second) +
                "\n#147 HostEndReference\n");
}

// v:imagedata: crops, title, image effects and the picture at the shape's
// end; external, empty, missing and unknown images.
TEST(VmlPaint, ImagesAsGoldenTrace) {
  vmltest::HeapBalance balance;
  ImagePackage pkg;
  State st;
  ASSERT_TRUE(pkg.Cache(st));
  VMLState* s = st.get();
  s->host.HostPutGraphicsAttribute = Attribute;
  // Ids run on from 20 through all cases. Only the first and the third make an effects object; the
  // fourth has a gain too, but its empty image stops it before that.
  st.info.objectNumber = 20;
  const struct {
    const char* name;
    const char* attrs;
    uint16_t flip;
    uint32_t picture;  // shape flag 2 after the handler
  } kCases[] = {
      {"crops, title, effects",
       "o:relid=\"rId2\" croptop=\"0.25\" cropbottom=\"100\" cropleft=\"16384f\" cropright=\"0\" "
       "o:title=\"pic\" blacklevel=\"0.1\" gain=\"131072\"", 0, 2},
      {"external, flipped in x, empty title", "r:id=\"rId3\" o:title=\"\"", 1, 2},
      {"stored, flipped in y, brightness only", "o:relid=\"rId4\" blacklevel=\"-16384f\"", 2, 2},
      {"empty member: no reference, no picture", "o:relid=\"rId5\" gain=\"2\"", 0, 0},
      {"missing member", "o:relid=\"rId6\"", 0, 0},
      {"unknown relation", "o:relid=\"rId9\" croptop=\"5\"", 0, 0},
      {"no relation", "croptop=\"5\"", 0, 0},
  };
  for (const auto& c : kCases) {
    st.host.Record(std::string("== ") + c.name);
    OpenShape(s);
    // Stands for the flip that the style of a real shape would have left in the frame.
    s->topFrame->flip = c.flip;
    EXPECT_EQ(ImageData(c.attrs, s), 0) << c.name;
    // Flag 2 says that a picture waits for the shape's end. It is set only when the image could be
    // referenced, so a crop without an image draws nothing.
    EXPECT_EQ(s->shape.flags & 2, c.picture) << c.name;
    // Uses up the picture and clears the flag. For the first case the visible part is what the
    // crops leave of 2000 x 1000: 1000 - 250 - 100 = 650 high and 2000 - 500 - 0 = 1500 wide.
    EXPECT_EQ(VMLOutputShapePicture(s), 0);
    EXPECT_EQ(s->shape.flags & 2, 0u);
    const O12TagRecord end = {kVMLNsVml, kVMLTagRect, kO12TagEnd, kVMLGroupVml};
    s->readingFlags |= kVMLReadInShape;
    VMLEndShape(&end, nullptr, s);
  }
  EXPECT_EQ(st.info.objectNumber, 25u);  // two effects objects, three pictures
  EXPECT_PAIRS_CLOSED(st.host);
  EXPECT_GOLDEN(st.host.Trace(), "tests/vml/golden/images.trace",
                "One v:imagedata per case (named by its == line) in a shape whose frame has\n"
                "coordinates 2000 x 1000, then the picture at the shape's end. The image is\n"
                "referenced first (range 8 and, for a deflated member, 8192; external: the\n"
                "registered target as 128); brightness (368) and contrast (369) go in an\n"
                "image-effects object 0xA0410000 that takes the object id before the picture's.\n"
                "The picture is placed (HostPlaceObject {1, 2, origin, 24 at byte 72,\n"
                "coordinate width and height}) and sent as object 0xA0090000 with its graphic\n"
                "object: flags 0x400/0x200 for flips, 1 at 8, coordinate height and width at\n"
                "20/24, crops top 250 (0.25 x 1000), left 500 (16384f of 2000), bottom 100,\n"
                "right 0 at 36..48, visible 650 x 1500 at 52/56, the groups {0,0,1,0,0}, 72 at\n"
                "140, image id at 160, -1 at 164, effects id at 172, title at 192.\n"
                "blacklevel 0.1 gives 20, -16384f gives -50; gain 131072 gives 50. An empty\n"
                "member, a missing one or an unknown relation sends nothing and draws nothing.");
}

TEST(VmlPaint, ImageEffectValues) {
  // Brightness is the level times 200, kept within -100..100: 0.1 gives 20 and -0.6 gives -100. A
  // bare 5 is out of range and ignored, so its effects bit stays clear. Contrast takes gain /
  // 65536 as g: below 1 it is (g - 1) * 100, so 32768 gives -50; above 1 it is 100 - 100 / g, so g
  // = 2 gives 50 and g = 50 gives 98. Beyond 50 it is 100. 0x10000 marks a contrast that was not
  // given.
  const struct {
    const char* attrs;
    int32_t brightness, contrast;
    uint32_t effects;
  } kCases[] = {
      {"blacklevel=\"0.5\"", 100, 0x10000, 1},    {"blacklevel=\"-0.6\"", -100, 0x10000, 1},
      {"blacklevel=\"-0.25\"", -50, 0x10000, 1},  {"blacklevel=\"0.1\"", 20, 0x10000, 1},
      {"blacklevel=\"32768f\"", 100, 0x10000, 1}, {"blacklevel=\"-32768f\"", -100, 0x10000, 1},
      {"blacklevel=\"16384F\"", 50, 0x10000, 1},  {"blacklevel=\"5\"", 0, 0x10000, 0},
      {"blacklevel=\"x\"", 0, 0x10000, 0},        {"gain=\"65536\"", 0, 0, 2},
      {"gain=\"32768\"", 0, -50, 2},              {"gain=\"0\"", 0, -100, 2},
      {"gain=\"131072\"", 0, 50, 2},              {"gain=\"3276800\"", 0, 98, 2},
      {"gain=\"3276801\"", 0, 100, 2},            {"gain=\"-2147483648\"", 0, -3276900, 2},
      {"gain=\"99999999999999\"", 0, 100, 2},     {"blacklevel=\"1000000000f\"", 100, 0x10000, 1},
  };
  ImagePackage pkg;
  for (const auto& c : kCases) {
    State st;
    ASSERT_TRUE(pkg.Cache(st));
    VMLState* s = st.get();
    OpenShape(s);
    EXPECT_EQ(ImageData(std::string("o:relid=\"rId4\" ") + c.attrs, s), 0);
    EXPECT_EQ(s->shape.brightness, c.brightness) << c.attrs;
    EXPECT_EQ(s->shape.contrast, c.contrast) << c.attrs;
    // Bit 1 is brightness and bit 2 is contrast. They are needed because a given gain of 65536 has
    // the value 0, which must still differ from no gain.
    EXPECT_EQ(s->shape.effects, c.effects) << c.attrs;
  }
}

// Hostile crops and sizes saturate instead of overflowing (UBSan).
TEST(VmlPaint, HostileCropsSaturate) {
  // Size is the coordinate height that a fraction is taken of: 0.5 of INT32_MIN is -1073741824,
  // which reads as 0xC0000000 in the unsigned field. A number beyond the range stops at the
  // nearest limit. The bare -7 is in coordinate units and is not scaled.
  const struct {
    const char* attr;
    int32_t size;
    uint32_t crop;
  } kCases[] = {
      {"croptop=\"99999999999999f\"", 0x7FFFFFFF, 0x7FFFFFFF},
      {"croptop=\"-99999999999999f\"", 0x7FFFFFFF, 0x80000000u},
      {"croptop=\"1.5\"", 0x7FFFFFFF, 0x7FFFFFFF},
      {"croptop=\"0.5\"", INT32_MIN, 0xC0000000u},
      {"croptop=\"65536f\"", INT32_MIN, 0x80000000u},
      {"croptop=\"0.000000000000000000000000000000000001\"", 1000, 0},
      {"croptop=\"12345678901234567890123456789012345678901234567890\"", 1000, 0x7FFFFFFF},
      {"croptop=\"-7\"", 1000, 0xFFFFFFF9u},
  };
  ImagePackage pkg;
  for (const auto& c : kCases) {
    State st;
    ASSERT_TRUE(pkg.Cache(st));
    VMLState* s = st.get();
    // The box is 1 x 1, so a crop taken from it and not from the coordinates would miss the
    // expected values.
    OpenShape(s, 0, 0, 1, 1, 0, 0, c.size, c.size);
    EXPECT_EQ(ImageData(std::string("o:relid=\"rId4\" ") + c.attr, s), 0);
    EXPECT_EQ(s->shape.picture.cropTop, c.crop) << c.attr;
  }
}

TEST(VmlPaint, ImageObjectRefusals) {
  vmltest::HeapBalance balance;
  ImagePackage pkg;
  State st;
  ASSERT_TRUE(pkg.Cache(st));
  VMLState* s = st.get();
  // A value to recognise: it must still be there at the end, as a call that references nothing
  // must not write the id.
  uint32_t id = 5;
  VMLImageRel rel = {0, 0, 0};
  EXPECT_EQ(VMLOutputImageObject(&rel, nullptr, s), 15);
  // The limit counts characters without the terminator: a target of 511 is accepted, one of 512 is
  // refused with 18. The pool gets n + 1 so that the terminator is stored too.
  for (uint32_t n : {511u, 512u, 600u}) {
    const std::u16string target(n, u'x');
    ASSERT_EQ(VMLAddPoolString(&rel.target, target.data(), n + 1, s), 0);
    EXPECT_EQ(VMLOutputImageObject(&rel, &id, s), n < 512 ? 0 : 18) << n;
  }
  EXPECT_EQ(id, 5u);
  EXPECT_EQ(st.host.Trace(), "");  // a member that is not there is not referenced
}

// The picture of a shape that ends: hidden, while text is sent, and kept
// for the drawing object of an OLE shape (its crop box mapped through the
// shape's frame); in mode 2 an OLE shape's picture carries its OLE image.
TEST(VmlPaint, ShapePictureRoads) {
  vmltest::HeapBalance balance;
  ImagePackage pkg;
  {
    State st;
    ASSERT_TRUE(pkg.Cache(st));
    VMLState* s = st.get();
    OpenShape(s);
    ASSERT_EQ(ImageData("o:relid=\"rId4\"", s), 0);
    // Hidden only after the image was read, so that a picture is waiting and the output is what
    // drops it.
    s->topFrame->flags |= 2;
    // Removes the reference calls of the image handler, leaving the trace to the output alone.
    st.host.Clear();
    EXPECT_EQ(VMLOutputShapePicture(s), 0);
    EXPECT_EQ(s->shape.flags & 2, 0u);
    EXPECT_EQ(st.host.Trace(), "");
    EXPECT_EQ(VMLOutputShapePicture(s), 0);  // no picture left

    ASSERT_EQ(ImageData("o:relid=\"rId4\"", s), 0);
    // Visible again, so that the flag for sending text is the only thing that differs from a plain
    // shape.
    s->topFrame->flags = 0;
    s->readingFlags |= kVMLReadSendingText;
    st.host.Clear();
    EXPECT_EQ(VMLOutputShapePicture(s), 0);
    ASSERT_EQ(st.host.lines().size(), 1u);
    // The graphic object is sent alone: there is no placement call before it, and the object
    // number stays at 0.
    EXPECT_EQ(st.host.lines()[0].rfind("#58 HostPutGraphicObject rec={196 0 1 ", 0), 0u);
    EXPECT_EQ(st.info.objectNumber, 0u);
  }
  for (uint16_t mode : {0, 2}) {
    State st;
    ASSERT_TRUE(pkg.Cache(st));
    VMLState* s = st.get();
    // Gives the shape its OLE relationship. This has to precede the image handler, which prepares
    // the picture differently for an OLE shape.
    ASSERT_EQ(VMLFileSetDrawingOLE(&st.handle, 2, 0, u"rId2", 5, pkg.vml()), 0);
    s->currentShape = 2;
    st.info.mode = mode;
    // Coordinates 2000 x 1000 from (1000, 0) in a box at (100, 200), 1440 x 720.
    OpenShape(s, 100, 200, 1440, 720, 1000, 0, 2000, 1000);
    ASSERT_EQ(ImageData("o:relid=\"rId4\" cropleft=\"0.5\" croptop=\"500\" blacklevel=\"0.2\"", s), 0);
    const HostGraphicObject& g = s->shape.picture;
    const VMLShapeEntry* e = VMLShapeAt(2, s);
    if (mode == 2) {
      EXPECT_EQ(g.kind, 5u);
      EXPECT_EQ(g.flags, 2u);
      EXPECT_EQ(g.mediaReferenceId, 2u);  // the second reference: rId2's image
      EXPECT_EQ(VMLOutputShapePicture(s), 0);
      EXPECT_EQ(e->oleImageId, -1);  // placed, not kept
      // One number for the effects object of the blacklevel and one for the placed picture. In the
      // other mode the picture is kept, so the count there is 1.
      EXPECT_EQ(st.info.objectNumber, 2u);
      continue;
    }
    EXPECT_EQ(g.kind, 1u);
    EXPECT_EQ(g.mediaReferenceId, 0xFFFFFFFFu);
    st.host.Clear();
    // Sends nothing: the image id, the effects id and the crop box move into the shape's entry,
    // from where the drawing object takes them.
    EXPECT_EQ(VMLOutputShapePicture(s), 0);
    EXPECT_EQ(st.host.Trace(), "");
    EXPECT_EQ(e->oleImageId, static_cast<int32_t>(g.referenceId));
    EXPECT_EQ(e->oleEffectsId, 0x300000);
    // (left 1000, top 500) and (0, 0) mapped from the coordinates into the box.
    EXPECT_EQ(e->oleCrop[0], 100);
    // The mapping is (v - origin) * box / coordinates + position. Top: 500 * 720 / 1000 + 200 =
    // 560; left: (1000 - 1000) * 1440 / 2000 + 100 = 100. The other corner is (0, 0), so its x is
    // -1000 * 1440 / 2000 + 100 = -620, left of the box because the origin is at 1000.
    EXPECT_EQ(e->oleCrop[1], 560);
    EXPECT_EQ(e->oleCrop[2], -620);
    EXPECT_EQ(e->oleCrop[3], 200);
    EXPECT_EQ(st.info.objectNumber, 1u);
  }
}

// The drawing object of a finished drawing: inline, floating in word
// processing with a hyperlink, floating in a spreadsheet, an OLE shape and
// a text-fitted rectangle, as one golden trace.
TEST(VmlPaint, DrawingObjectsAsGoldenTrace) {
  vmltest::HeapBalance balance;
  ImagePackage pkg;
  zavhost::RecordingHost host;
  std::string trace;
  const struct {
    const char* name;
    uint16_t kind;
    uint32_t flags;
    uint32_t hyperlink;
    bool ole;
    bool fits;
  } kCases[] = {
      {"inline, word processing", 0, kVMLDrawObjectPending, 0, false, false},
      {"floating, word processing, hyperlinked", 0, kVMLDrawObjectPending | kVMLDrawRootKnown, 9, false,
       false},
      {"floating, spreadsheet", 1, kVMLDrawObjectPending | kVMLDrawRootKnown, 0, false, false},
      {"floating, spreadsheet, OLE", 1, kVMLDrawObjectPending | kVMLDrawRootKnown, 0, true, false},
      {"inline, text-fitted rectangle", 0, kVMLDrawObjectPending | kVMLDrawPlainRect, 0, false, true},
  };
  for (const auto& c : kCases) {
    State st(c.kind);
    ASSERT_TRUE(pkg.Cache(st));
    VMLState* s = st.get();
    st.host.Record(std::string("== ") + c.name);
    // Entries are counted from 0 and serials from 1, so entry 1 gives the serial 2 seen in the ids
    // of the golden.
    s->currentShape = 1;
    st.info.objectNumber = 30;
    // From here the state is filled by hand as the reading of a shape would leave it, so that the
    // output runs without an element being read. kVMLDrawRootKnown is what makes a case floating.
    st.info.drawingFlags = c.flags;
    st.info.position.width = 1440;
    st.info.position.height = 720;
    st.info.altTextId = 4;
    VMLDrawingRecord& d = st.info.drawing;
    d.one = 1;
    d.anchor[0] = 257;
    // 28 is the usual 24 plus bit 4, which goes with the text-fitted rectangle.
    d.flags = c.fits ? 28 : 24;
    d.width = 1440;
    d.height = 720;
    d.wrapLeft = 180;
    d.wrapRight = 100;
    d.wrapTop = 7;
    d.wrapBottom = 0;
    // Two marks, in the first byte of the copied range and 92 bytes further on. Found in the right
    // words below, they show that the range is carried over at the right offset.
    d.reserved[0] = 0x55;
    d.reserved[92] = 0x66;
    d.zIndex = 3;
    d.minusOne = -1;
    if (c.hyperlink) {
      st.info.hyperlinkFlags = 1;
      st.info.hyperlinkRef = c.hyperlink;
      st.info.hyperlinkTitle = 12;
    }
    if (c.ole) {
      ASSERT_EQ(VMLFileSetDrawingOLE(&st.handle, 1, 0, u"rId3", 5, pkg.vml()), 0);
      VMLShapeEntry* e = VMLShapeAt(1, s);
      e->oleImageId = 77;
      e->oleEffectsId = 78;
      // In the entry the order is left, top, right, bottom. The graphic object wants top, left,
      // bottom, right, hence the 2 1 4 3 in the golden.
      const int32_t crop[4] = {1, 2, 3, 4};
      std::memcpy(e->oleCrop, crop, sizeof crop);
    }
    // Static so that the hook, a lambda without captures, can reach it. It has 47 words, the 188
    // bytes of the record.
    static uint32_t placed[47];
    s->host.HostPlaceObject = [](uint32_t, uint32_t, const void* rec, void* c1, void*) -> uint32_t {
      std::memcpy(placed, rec, sizeof placed);
      static_cast<zavhost::RecordingHost*>(c1)->Record("#89 place" + Words(rec, 188));
      return 0;
    };
    EXPECT_EQ(VMLOutputDrawingObject(s), 0) << c.name;
    if (c.hyperlink) {
      // Two ids from 30: the hyperlink object needs its own before the picture inside it can take
      // the next.
      EXPECT_EQ(st.info.objectNumber, 32u);
    }
    if (c.kind == 1 && !c.ole) {
      // Left and right become one distance, half of their sum, and so do top and bottom. The
      // division drops the remainder: 7 / 2 is 3.
      EXPECT_EQ(placed[21], 140u);  // (180 + 100) / 2
      EXPECT_EQ(placed[22], 3u);    // (7 + 0) / 2
      EXPECT_EQ(placed[23], 0x55u);  // drawing record bytes 100..191 follow
      EXPECT_EQ(placed[46], 0x66u);  // and the word at byte 192
    }
    EXPECT_PAIRS_CLOSED(st.host);
    trace += st.host.Trace();
  }
  EXPECT_GOLDEN(trace, "tests/vml/golden/drawing_objects.trace",
                "One drawing object per case (named by its == line), for shape serial 2 with\n"
                "a 1440 x 720 position block and alt text 4: the reference to the embedded\n"
                "drawing (16384, serial | 0x100000, kind 6), then its graphic object: kind 1,\n"
                "sizes at 20/24 and 52/56, 1654 at 16, 42 at 140 (554 for a text-fitted\n"
                "rectangle), the reference id at 160, -1 at 164, alt text at 168. Inline it is\n"
                "sent as it is; floating in word processing it is placed as anchored object\n"
                "(drawing record) and sent in 0xA0260000 with the next object id, inside the\n"
                "hyperlink object (0x8003000C, the hyperlink block {1, 9, 12}) that took id\n"
                "30 first, so the picture has 31; floating in a spreadsheet it is placed with\n"
                "the drawing record whose wrap distances are folded into their halves\n"
                "(140, 3) and sent in 0xA0090000 with id serial | 0x200000. An OLE shape\n"
                "sends kind 5, flag 2, the crop box top/left/bottom/right 2 1 4 3, 64 at 140,\n"
                "its OLE image 77 at 160, effects 78 at 172 and the reference of its OLE\n"
                "relationship (external: 128) at 164.");
}

}  // namespace
