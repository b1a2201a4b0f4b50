// Text of VML shapes through the whole reading pass: a spreadsheet comment
// with its shapetype and text box, text boxes handed to the element
// callback, shapes inside text-box content (closed and cut off), and check
// boxes and radio buttons through VMLProcessControl.

#include "text_fixture.h"
#include "vml/read_fixture.h"

namespace {

using vmltest::State;
using vmltest::VmlPackage;
using vmltest::Xml;
using namespace vmltext;

// Goes in front of the shape, whose type attribute refers to this id with a leading #.
const char* kNoteType =
    "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
    "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";

// Reads one note shape through the whole pass and compares everything the host receives with a
// golden file. The inset attribute is in points and the frame in twips, 20 to the point: 2pt gives
// 40 at the sides and 1pt gives 20 at top and bottom. The text has a character reference, a run of
// three blanks and a raw newline, so that collapsing of whitespace shows in the trace.
TEST(VmlReadText, SpreadsheetCommentAsGoldenTrace) {
  vmltest::HeapBalance balance;
  State st(1);
  WordRecords(st);
  VmlPackage pkg(Xml(std::string(kNoteType) +
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:60pt;"
      "margin-top:2pt;width:108pt;height:59pt;z-index:1;visibility:visible\" fillcolor=\"#ffffe1\">"
      "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
      "<v:textbox style=\"mso-direction-alt:auto\" inset=\"2pt,1pt,2pt,1pt\"><div style=\"text-align:left\">"
      "<font face=\"Tahoma\" size=\"9\" color=\"#000000\"><b>Author:</b></font>"
      "<font face=\"Tahoma\" size=\"9\" color=\"#000000\">&#10;a   note\n text</font></div></v:textbox>"
      "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor>"
      "<x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>"));
  ASSERT_TRUE(pkg.ok());
  const vmltest::ReadStats stats = vmltest::ReadPart(st, pkg);
  EXPECT_EQ(stats.status, 0);
  // The shapetype is a top-level element too but is not counted as a shape.
  EXPECT_EQ(stats.shapes, 1);
  EXPECT_PAIRS_CLOSED(st.host);
  EXPECT_GOLDEN(vmltest::WithoutBreakAnswers(st.host.Trace()), "tests/vmltext/golden/comment.trace",
                "A visible spreadsheet comment (a shape of the note shapetype) read whole: the\n"
                "drawing, the shape and its shapetype's records, then at its end the text frame\n"
                "with the insets 40/20 of its inset attribute, the text block with both font\n"
                "elements' faces and sizes and the text, whitespace runs as one space, and the\n"
                "drawing object.");
}

struct Seen {
  std::string calls;
};
// Logs the order of the calls and not the text itself: "text " for characters, the element name
// for a start tag, and the name after a slash for an end tag. For text the conditional takes its
// first branch, so tag and name are not touched. ctx is the Seen passed to ReadPart. It answers 1
// every time, and with that answer the test expects the host to get no text from the built-in
// reader.
uint16_t Callback(uint32_t isText, O12TagRecord* tag, UTXMLREADER*, const char16_t* name, void* ctx) {
  Seen* seen = static_cast<Seen*>(ctx);
  seen->calls += isText ? std::string("text ") : ((tag->flags & kO12TagEnd) ? "/" : "") + vmltest::Narrow(name) + " ";
  return 1;
}

// The same nested shape is read with and without an element callback, then a variant whose inner
// rectangle is never closed. In all three the frame stack must be empty at the end.
TEST(VmlReadText, TextboxContentWithTheCallbackAndShapesInside) {
  const std::string shape =
      "<v:shape id=\"s\" style=\"position:absolute;left:0;top:0;width:100pt;height:50pt\">"
      "<v:textbox><div>before<v:rect style=\"position:absolute;left:0;top:0;width:10pt;height:10pt\">"
      "<v:textbox>in</v:textbox></v:rect>after</div></v:textbox></v:shape>";
  {
    // The element callback takes the foreign elements and text; the
    // rectangle inside goes through the dispatcher and is drawn.
    vmltest::HeapBalance balance;
    State st(1);
    WordRecords(st);
    VmlPackage pkg(Xml(shape));
    Seen seen;
    EXPECT_EQ(vmltest::ReadPart(st, pkg, 0, Callback, &seen).status, 0);
    // The three texts are before, in and after. The v:rect and its v:textbox do not show up
    // between them because the dispatcher handles VML elements itself, while the text inside the
    // rectangle still reaches the callback.
    EXPECT_EQ(seen.calls, "div text text text /div ");
    // The single 777 is the inner rectangle; the outer v:shape has no path and adds none.
    EXPECT_EQ(LinesWith(st.host, "#51 record 777").size(), 1u) << st.host.Trace();
    // Records 804 and 805 come twice each, matching the two v:textbox elements, outer and inner.
    EXPECT_EQ(LinesWith(st.host, "#51 record 804").size(), 2u);
    EXPECT_EQ(LinesWith(st.host, "#51 record 805").size(), 2u);
    // Lines starting with #6 carry text sent to the host. The blank in the prefix keeps longer
    // numbers that begin with 6 from matching.
    EXPECT_TRUE(LinesWith(st.host, "#6 ").empty());
    EXPECT_PAIRS_CLOSED(st.host);
    EXPECT_EQ(st.info.frameCount, 0);
  }
  // Without a callback the built-in reader sends the text; a rectangle cut
  // off inside the content leaves no frame behind and the outer shape ends
  // as it began.
  const std::string cut =
      "<v:shape id=\"s\" style=\"position:absolute;left:0;top:0;width:100pt;height:50pt\">"
      "<v:textbox>one<v:rect style=\"width:10pt;height:10pt;rotation:30\">two</v:textbox></v:shape>"
      "<v:rect id=\"next\" style=\"position:absolute;left:0;top:0;width:10pt;height:10pt\"/>";
  for (const std::string& xml : {shape, cut}) {
    vmltest::HeapBalance balance;
    State st(1);
    WordRecords(st);
    VmlPackage pkg(Xml(xml));
    EXPECT_EQ(vmltest::ReadPart(st, pkg).status, 0);
    EXPECT_PAIRS_CLOSED(st.host);
    EXPECT_EQ(st.info.frameCount, 0);
    const auto pushes = LinesWith(st.host, "#51 record 782");
    // Records 782 and 783 must come in equal numbers, so that nothing the rotated, unclosed
    // rectangle set up stays in force for the next shape.
    EXPECT_EQ(pushes.size(), LinesWith(st.host, "#51 record 783").size()) << st.host.Trace();
    std::string text;
    // Keeps what follows "text=", quotes included, so the joined string shows where one piece of
    // text ends and the next begins.
    for (const std::string& l : LinesWith(st.host, "#6 ")) text += l.substr(l.find("text=") + 5);
    // The inner text comes between the two halves of the outer text, in document order. In the cut
    // variant both pieces sent before the break are kept.
    EXPECT_EQ(text, xml == shape ? "\"before\"\"in\"\"after\"" : "\"one\"\"two\"");
  }
}

// The shapes stand in the text as rows 6, 1 and 9, taken from the third anchor number, but
// controls are numbered by row: 0 is the radio button k2, 1 the checked box k1 and 2 the box k3.
// k3 has its text outside any font element and so gets neither text nor glyph, yet its call still
// succeeds.
TEST(VmlReadText, CheckBoxesAndRadioButtonsThroughProcessControl) {
  vmltest::HeapBalance balance;
  State st(1);
  WordRecords(st);
  // In twips the margins are 48 * 20 = 960 and 15 * 20 = 300, the left and top from which the
  // golden trace places the glyphs.
  const char* style = "style=\"position:absolute;margin-left:48pt;margin-top:15pt;width:60pt;height:15pt\"";
  VmlPackage pkg(Xml(
      std::string("<v:shape id=\"k1\" ") + style + " stroked=\"f\" filled=\"f\">"
      "<v:textbox><div><font face=\"Tahoma\" size=\"8\">Check 1</font></div></v:textbox>"
      "<x:ClientData ObjectType=\"Checkbox\"><x:Checked>1</x:Checked><x:Anchor>1,0,6,0,3,0,7,0</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"k2\" " + style + "><v:textbox><div><font face=\"Tahoma\" size=\"8\">Option</font>"
      "</div></v:textbox><x:ClientData ObjectType=\"Radio\"><x:Anchor>1,0,1,0,3,0,2,0</x:Anchor>"
      "</x:ClientData></v:shape>"
      "<v:shape id=\"k3\" " + style + "><v:textbox><div>outside a font</div></v:textbox>"
      "<x:ClientData ObjectType=\"Checkbox\"><x:Anchor>1,0,9,0,3,0,9,0</x:Anchor></x:ClientData></v:shape>"));
  ASSERT_TRUE(pkg.ok());
  uint16_t cache = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &cache, pkg.file(), pkg.vml()), 0);
  uint32_t count = 0;
  ASSERT_EQ(VMLGetControlCnt(&st.handle, cache, &count), 0);
  ASSERT_EQ(count, 3u);
  for (uint32_t c = 0; c < count; ++c) {
    // The argument differs for each control (100, 101, 102), so the check of controlArgument below
    // can't pass on a value left by an earlier call.
    EXPECT_EQ(VMLProcessControl(&st.handle, cache, c, 100 + c, 300), 0) << c;
    // The handle points into the caller's own VMLDrawInfo and not at a separate record: the
    // address is the same after each of the three calls.
    EXPECT_EQ(st.handle.drawingRecord, &st.info.drawing);
    EXPECT_EQ(st.info.controlArgument, 100 + c);
  }
  EXPECT_PAIRS_CLOSED(st.host);
  EXPECT_GOLDEN(vmltest::WithoutBreakAnswers(st.host.Trace()), "tests/vmltext/golden/controls.trace",
                "Three form controls in row order: the radio button (row 1), the checked check\n"
                "box (row 6) and a check box whose text is outside any font element (row 9).\n"
                "Each is read from its shape's bookmark: its drawing, its text frame moved by\n"
                "125, its text and then its glyph (pen 257, brush 275; an ellipse 771, or a\n"
                "square 777 with two lines 773 when checked) placed from the drawing's left\n"
                "and top (960, 300) in a 300-twip row; the third sends neither text nor\n"
                "glyph. Then the control's picture object and its sheet placement.");
}

TEST(VmlReadText, ButtonsAndListsAreNotControlsWithGlyphs) {
  // Only check boxes and radio buttons are form controls: a button's or a
  // list's text box reads as any shape's, with no glyph and no font needed.
  vmltest::HeapBalance balance;
  State st(1);
  WordRecords(st);
  VmlPackage pkg(Xml(
      "<v:shape id=\"b\" style=\"position:absolute;width:60pt;height:15pt\"><v:textbox><div>Button 1</div>"
      "</v:textbox><x:ClientData ObjectType=\"Button\"><x:Anchor>1,0,1,0,3,0,2,0</x:Anchor></x:ClientData></v:shape>"
      "<v:shape id=\"l\" style=\"position:absolute;width:60pt;height:15pt\"><v:textbox>items</v:textbox>"
      "<x:ClientData ObjectType=\"List\"><x:Anchor>1,0,4,0,3,0,8,0</x:Anchor></x:ClientData></v:shape>"));
  EXPECT_EQ(vmltest::ReadPart(st, pkg).status, 0);
  // Starts at 9 so that the 0 expected below proves the call wrote the count.
  uint32_t controls = 9;
  // The package has one VML part, cached by ReadPart, hence cache index 0.
  EXPECT_EQ(VMLGetControlCnt(&st.handle, 0, &controls), 0);
  EXPECT_EQ(controls, 0u);
  // With no controls counted, even control 0 is out of range.
  EXPECT_EQ(VMLProcessControl(&st.handle, 0, 0, 0, 300), kFutBadArgument);
  // The ellipse, the tick lines and the glyph pen. The square's record 777 is left out because
  // ordinary rectangles send it too.
  for (const char* glyph : {"#51 record 771", "#51 record 773", "#52 attribute 257"}) {
    EXPECT_TRUE(LinesWith(st.host, glyph).empty()) << glyph;
  }
  std::string text;
  for (const std::string& l : LinesWith(st.host, "#6 ")) text += l.substr(l.find("text=") + 5);
  // Neither text stands in a font element, yet both are sent; that condition holds only for check
  // boxes and radio buttons.
  EXPECT_EQ(text, "\"Button 1\"\"items\"");
}

}  // namespace
