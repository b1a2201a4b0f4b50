// Strokes, fills, images and the drawing object through the reading pass:
// every shape element with its v:stroke, v:fill and v:imagedata children,
// read from a VML part of its own and finished, as one golden trace.
#include "host_check.h"
#include "read_fixture.h"

namespace {

using vmltest::State;
using vmltest::VmlPackage;
using vmltest::Words;
using vmltest::Xml;

// Starts with a blank so that it can follow an attribute or element name directly. The bodies that
// use r:id need it to bind the prefix; those with o:relid do without.
constexpr const char* kRelNs =
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The attributes as words, so that the golden reads by eye.
uint32_t Attribute(uint32_t code, uint32_t size, const void* data, void* c1, void*) {
  // c1 must be the RecordingHost of the State the hook is set on, as the cast is unchecked.
  static_cast<zavhost::RecordingHost*>(c1)->Record("#52 attr " + std::to_string(code) +
                                                   Words(data, size));
  return 0;
}

// Goes in front of the shape in the bodies whose type attribute is "#_x0000_t75". It is repeated
// in them because a case is a part of its own and cannot refer to a shapetype of another. Its
// filled and stroked are off, so the picture shapes have no paint of their own to start from.
const char kPictureType[] =
    "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" path=\"m@4@5l@4@11@9@11@9@5xe\""
    " filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/><v:formulas><v:f eqn=\"val #0\"/>"
    "</v:formulas></v:shapetype>";

// One part to read. The name heads its section of the trace and marks failures; hostKind goes to
// the State and picks the host, 0 for word processing and 1 for a spreadsheet, which decides how
// the finished drawing is sent; the body is wrapped by Xml into a whole VML document.
struct Case {
  const char* name;
  uint16_t hostKind;
  std::string body;
};

// The order of the cases is the order of the sections in the golden, so moving or adding one
// changes that file. Sizes without a unit are taken as they stand, while points count 20 each: the
// line to 20pt,10pt spans 400 x 200 and the 3pt stroke is 60 wide. Fractions in crops are parts of
// the shape's coordinates: cropleft 0.1 of 2000 is 200.
const Case kCases[] = {
    {"shape without shapetype: long dash, arrow, round join; gradient darkened, half opaque", 1,
     "<v:shape id=\"a\" coordsize=\"100,100\" path=\"m0,0l100,0,100,100xe\""
     " style=\"position:absolute;width:1440;height:720\">"
     "<v:stroke dashstyle=\"longDash\" endarrow=\"classic\" joinstyle=\"round\"/>"
     "<v:fill type=\"gradient\" color=\"#4080ff\" color2=\"fill darken(128)\" angle=\"45\" opacity=\"0.5\"/>"
     "</v:shape>"},
    {"shape with shapetype: the shape's own colour and fill type win, the shapetype adds", 1,
     "<v:shapetype id=\"t\" coordsize=\"21600,21600\" path=\"m,l,21600r21600,l21600,xe\">"
     "<v:stroke joinstyle=\"bevel\" color=\"blue\"/><v:fill color2=\"yellow\" type=\"solid\"/></v:shapetype>"
     "<v:shape id=\"b\" type=\"#t\" style=\"position:absolute;width:720;height:360\">"
     "<v:stroke color=\"red\"/><v:fill type=\"gradient\"/></v:shape>"},
    {"rect: tiled picture fill with title; stroke off", 1,
     std::string("<v:rect id=\"c\" style=\"position:absolute;width:1000;height:500\"><v:fill type=\"tile\"") +
         " o:relid=\"rId2\" o:title=\"tile\"/><v:stroke on=\"f\"/></v:rect>"},
    {"roundrect: fill off; 3pt stroke at 50%", 1,
     "<v:roundrect id=\"d\" style=\"position:absolute;width:1000;height:400\">"
     "<v:fill on=\"f\"/><v:stroke weight=\"3pt\" opacity=\"50%\"/></v:roundrect>"},
    {"oval: radial gradient", 1,
     "<v:oval id=\"e\" style=\"position:absolute;width:300;height:400\">"
     "<v:fill type=\"gradientRadial\" focus=\"100%\" focusposition=\".5,.5\"/></v:oval>"},
    {"line: arrows, dotted custom pattern", 1,
     "<v:line id=\"f\" from=\"0,0\" to=\"20pt,10pt\" style=\"position:absolute\">"
     "<v:stroke startarrow=\"block\" startarrowwidth=\"wide\" endarrow=\"oval\" dashstyle=\"1 1\"/></v:line>"},
    {"polyline: pattern fill of an external image", 1,
     std::string("<v:polyline id=\"g\" points=\"0,0 100,50 200,0\" style=\"position:absolute\">") +
         "<v:fill type=\"pattern\" r:id=\"rId3\"" + kRelNs + " color2=\"#272727\"/></v:polyline>"},
    {"arc: square cap, dash-dot pattern", 1,
     "<v:arc id=\"h\" style=\"position:absolute;width:720;height:720\">"
     "<v:stroke endcap=\"square\" dashstyle=\"4 3 1 3\"/></v:arc>"},
    {"group: a picture and a translucent oval inside", 1,
     "<v:group id=\"i\" coordsize=\"1000,1000\" style=\"position:absolute;width:1440;height:1440\">"
     "<v:rect style=\"left:0;top:0;width:500;height:500\"><v:imagedata o:relid=\"rId2\" croptop=\"0.5\"/></v:rect>"
     "<v:oval style=\"left:500;top:500;width:500;height:500\"><v:fill color=\"lime\" opacity=\"0.25\"/></v:oval>"
     "</v:group>"},
    {"image: picture shape with crop, title and contrast", 1,
     std::string(kPictureType) +
         "<v:shape id=\"j\" type=\"#_x0000_t75\" style=\"position:absolute;width:2000;height:1000\">"
         "<v:imagedata o:relid=\"rId2\" o:title=\"Photo\" cropleft=\"0.1\" gain=\"131072\"/></v:shape>"},
    {"image: external picture", 1,
     std::string(kPictureType) +
         "<v:shape id=\"k\" type=\"#_x0000_t75\" style=\"position:absolute;width:2000;height:1000\">"
         "<v:imagedata r:id=\"rId3\"" + kRelNs + "/></v:shape>"},
    {"word processing: hyperlinked floating picture", 0,
     std::string(kPictureType) +
         "<v:shape id=\"l\" type=\"#_x0000_t75\" href=\"http://example.com/\""
         " style=\"position:absolute;width:2000;height:1000\"><v:imagedata o:relid=\"rId2\"/></v:shape>"},
    {"word processing: inline picture", 0,
     std::string(kPictureType) +
         "<v:shape id=\"m\" type=\"#_x0000_t75\" style=\"width:2000;height:1000\">"
         "<v:imagedata o:relid=\"rId2\"/></v:shape>"},
};

TEST(VmlPaintRead, EveryElementWithPaintAsGoldenTrace) {
  // Set up ahead of the loop, so it spans the packages and states of all cases, which are gone
  // again at the end of their round.
  vmltest::HeapBalance balance;
  std::string trace;
  for (const Case& c : kCases) {
    // The package comes before the State, so it is destroyed after it and the part outlives the
    // state that read it. A package that cannot be built ends the whole test, since the trace
    // would lack a section.
    VmlPackage pkg(Xml(c.body));
    ASSERT_TRUE(pkg.ok()) << c.name;
    State st(c.hostKind);
    // Has to be set before ReadPart, because brushes, pens and line ends are sent while the
    // elements are being read.
    st.get()->host.HostPutGraphicsAttribute = Attribute;
    // Reads the shapes and also finishes the part. The drawing object is sent by the finish, so a
    // trace taken earlier would lack it.
    const vmltest::ReadStats stats = vmltest::ReadPart(st, pkg);
    EXPECT_EQ(stats.status, 0) << c.name;
    // Checked per case, while this State's host still exists; the joined text below could not tell
    // which case left a begin without its end.
    EXPECT_PAIRS_CLOSED(st.host);
    // The heading is added here and not recorded through the host, so it is no call in the host's
    // own list.
    trace += std::string("== ") + c.name + "\n" + st.host.Trace();
  }
  // Compared once as a whole, after the loop, so that a change that touches several elements shows
  // up as one difference in a single file.
  EXPECT_GOLDEN(trace, "tests/vml/golden/paint_elements.trace",
                "Each case is a VML part of its own (spreadsheet host unless named), read shape\n"
                "by shape and finished. Read by eye: each element sends its brush 275 {style,\n"
                "colour, handle, transparency} (0 solid, 1 none, 6 gradient after colour 2 (264)\n"
                "and gradient 177 {kind, a, b, angle, 0}, 8 picture after the picture brush\n"
                "object 0xA0150000 with tiling 271 and graphic object), pen 274 {style, width,\n"
                "width, colour, opacity} (dash 0..4 in bits 0..3, cap 0x100 round / 0x200 flat /\n"
                "0 square, join 0x1000 bevel / 0x2000 miter / 0 round, 5 for no pen) and line ends\n"
                "276/277 {24, kind, width<<16|1, width<<16|length, 6 when given, 0}; a shape with a\n"
                "shapetype sends them again after the shapetype's content (its own values kept).\n"
                "Pictures: the image reference (range 8 of image1.png with 8192 for the deflated\n"
                "member; external: 128 with the registered target), image effects 0xA0410000\n"
                "(369 contrast 50 for gain 131072) and, at the shape's end, HostPlaceObject and\n"
                "the picture object 0xA0090000 with its graphic object (crop top 500 of 1000 in\n"
                "the group; crop left 200 of 2000 for the picture shape). The finish sends the\n"
                "drawing object: reference 16384, then on the sheet HostPlaceObject and\n"
                "0xA0090000 with id serial | 0x200000; in word processing floating: the\n"
                "hyperlink object (id n) around the anchored picture 0xA0260000 (id n + 1);\n"
                "inline: the graphic object alone.");
}

}  // namespace
