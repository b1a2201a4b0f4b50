// Text of VML shapes: the text frame (insets, scaling, rotation, flips,
// flows and anchors) as one table; text-box content through the built-in
// reader (fonts, whitespace across pieces, unclosed <br>) as a golden trace
// and through the element callback; hostile content; text paths; the end
// of a shape sending its text path and legacy text.

#include <cstring>
#include <regex>

#include "legacytext/legacy_writer.h"
#include "msbin.h"
#include "text_fixture.h"
#include "vml/read_fixture.h"

namespace {

using vmltest::Reader;
using vmltest::State;
using vmltest::Xml;
using namespace vmltext;

// Reads the v:textbox of body, while text is sent, inside a rectangle placed
// by shapeStyle (in a group placed by groupStyle with coordsize 21600 when
// given). Answers the status.
uint16_t ReadTextbox(State& st, const std::string& body, const char16_t* shapeStyle,
                     const char16_t* groupStyle = nullptr, uint32_t shapeFlags = 0) {
  // The group, if there is one, has to be open before the shape, because the shape's coordinates
  // are read in the group's space. Neither is closed again, so callers can still look at the state
  // after the read.
  WordRecords(st);
  if (groupStyle) Open(st, kVMLTagGroup, groupStyle, 2, 21600, 21600);
  Open(st, kVMLTagRect, shapeStyle);
  // Added by hand after Open, since no element in the test markup brings these bits. The form
  // control row of the frame table uses this.
  st.get()->shape.flags |= shapeFlags;
  // Opening the group and the shape may already have sent records. Dropping them here means the
  // counts and traces that callers check cover the text box alone.
  st.host.Clear();
  Reader r(Xml(body));
  EXPECT_TRUE(r.ok());
  // SeekTo leaves the reader in front of the v:textbox start tag, which VMLReadTextboxContent
  // reads itself.
  EXPECT_TRUE(SeekTo(r.get(), kVMLGroupVml, kVMLTagTextbox));
  // The bit is raised only around this one call and taken off whatever the status is, so it never
  // leaks into what a caller checks next.
  st.get()->readingFlags |= kVMLReadSendingText;
  const uint16_t status = VMLReadTextboxContent(r.get(), st.get());
  st.get()->readingFlags &= ~static_cast<uint32_t>(kVMLReadSendingText);
  return status;
}

// Each row opens its shape in a new state, reads an empty v:textbox and compares the single 804
// record as a whole string, so a change in any word of the frame shows up under the row's name.
TEST(VmlTextbox, TextFrameRecord) {
  struct Case {
    const char* name;
    const char16_t* group;
    const char16_t* shape;
    const char* textbox;  // attributes of the v:textbox
    uint32_t shapeFlags;
    uint32_t drawFlags;
    // In order: left, top, right, bottom, the flag word, a word that is 0 in these rows, the angle
    // in tenths of a degree, the centre of rotation x and y, another 0, then the left, top, right
    // and bottom insets. Lengths are twentieths of a point, so 0.1in is 144, 0.05in is 72 and 1pt
    // is 20. The string starts with a blank because it is appended directly to the record number.
    const char* frame;    // the words of record 804
  };
  // For a quarter turn the 2000 x 1000 box keeps its centre (1000, 500) and swaps its sides,
  // giving 500 -500 1500 1500, and the insets swap too. Rotation 90 is sent as 2700, vertical flow
  // as 900. A side inset pair of 144 + 144 does not fit a width of 200, so both become 0, while 72
  // + 72 fits the height and stays. In the scaled group 21600 units cover 1440, so insets grow by
  // 15: 144 becomes 2160. In the flag word, 0x100010 is the plain case, 0x100040 middle, 0x100020
  // bottom, and fitting adds 2.
  const Case cases[] = {
      {"insets from the attribute", nullptr, u"left:0;top:0;width:2000;height:1000",
       "inset=\"0.1in,0.05in,0.1in,0.05in\"", 0, 0,
       " 0 0 2000 1000 1048592 0 0 0 0 0 144 72 144 72"},
      {"insets wider than the shape are dropped", nullptr, u"left:0;top:0;width:200;height:1000",
       "inset=\"0.1in,0.05in,0.1in,0.05in\"", 0, 0,
       " 0 0 200 1000 1048592 0 0 0 0 0 0 72 0 72"},
      {"empty and quoted fields keep the defaults", nullptr,
       u"left:0;top:0;width:4000;height:1000", "inset=\",1pt,,&quot;2pt\"", 0, 0,
       " 0 0 4000 1000 1048592 0 0 0 0 0 144 20 144 40"},
      {"rotated 90 degrees: box turned about its centre", nullptr,
       u"left:0;top:0;width:2000;height:1000;rotation:90", "", 0, 0,
       " 500 -500 1500 1500 1048592 0 2700 1000 500 0 72 144 72 144"},
      {"rotated 180 degrees: only the angle", nullptr,
       u"left:0;top:0;width:2000;height:1000;rotation:180", "", 0, 0,
       " 0 0 2000 1000 1048592 0 1800 1000 500 0 144 72 144 72"},
      {"vertical flow", nullptr, u"left:0;top:0;width:2000;height:1000",
       "style=\"layout-flow:vertical\"", 0, 0,
       " 500 -500 1500 1500 1048592 0 900 1000 500 0 72 144 72 144"},
      {"bottom-to-top flow", nullptr, u"left:0;top:0;width:2000;height:1000",
       "style=\"mso-layout-flow-alt:bottom-to-top\"", 0, 0,
       " 500 -500 1500 1500 1048592 0 2700 1000 500 0 72 144 72 144"},
      {"insets in the coordinates of a scaled group", u"left:0;top:0;width:1440;height:1440",
       u"left:0;top:0;width:21600;height:21600", "", 0, 0,
       " 0 0 21600 21600 1048592 0 0 0 0 0 2160 1080 2160 1080"},
      {"flip x exchanges left and right", nullptr,
       u"left:0;top:0;width:4000;height:1000;flip:x", "inset=\"1in,0.05in,0.5in,0.05in\"", 0, 0,
       " 0 0 4000 1000 1048592 0 0 0 0 0 720 72 1440 72"},
      {"the text box's own anchor", nullptr, u"left:0;top:0;width:2000;height:1000",
       "style=\"v-text-anchor:middle\"", 0, 0,
       " 0 0 2000 1000 1048640 0 0 0 0 0 144 72 144 72"},
      {"the shape's anchor", nullptr, u"left:0;top:0;width:2000;height:1000;v-text-anchor:bottom",
       "", 0, 0, " 0 0 2000 1000 1048608 0 0 0 0 0 144 72 144 72"},
      {"a plain rectangle fitted to its text", nullptr, u"left:0;top:0;width:2000;height:1000",
       "style=\"mso-fit-shape-to-text:t\"", 0, kVMLDrawPlainRect,
       " 0 0 2000 1000 1048594 0 0 0 0 0 144 72 144 72"},
      {"a form control moves by 125", nullptr, u"left:0;top:0;width:2000;height:1000", "",
       kVMLBlockControl, 0, " 125 0 2125 1000 1048592 0 0 0 0 0 144 72 144 72"},
  };
  for (const Case& c : cases) {
    // A new state per row keeps drawing flags, shape flags and recorded lines of one row out of
    // the next.
    State st(1);
    st.info.drawingFlags |= c.drawFlags;
    const std::string body = std::string("<v:textbox ") + c.textbox + "></v:textbox>";
    EXPECT_EQ(ReadTextbox(st, body, c.shape, c.group, c.shapeFlags), 0) << c.name;
    const auto frames = LinesWith(st.host, "#51 record 804");
    // This has to stop the test rather than just record a failure, because the next line indexes
    // the first frame.
    ASSERT_EQ(frames.size(), 1u) << c.name << "\n" << st.host.Trace();
    EXPECT_EQ(frames[0], std::string("#51 record 804") + c.frame) << c.name;
  }
}

TEST(VmlTextbox, BuiltInReaderAsGoldenTrace) {
  // Declared before the state, so it is destroyed after it and the state's own clean-up has run by
  // then.
  vmltest::HeapBalance balance;
  State st(1);
  // The markup packs several cases into one read: an empty face beside a size, doubled blanks, a
  // line feed, a tab given as a character reference, a <br> that is never closed inside a font, a
  // font without attributes, and text that follows the last font.
  const std::string body =
      "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\">"
      "<font face=\"Tahoma\" size=\"8\" color=\"#000000\">Author:</font>"
      "<font face=\"\" size=\"10\">  two   words\n and &#9;tab<br>unclosed</font>"
      "<font>plain</font>\r\n outside a font</div></v:textbox>";
  EXPECT_EQ(ReadTextbox(st, body, u"left:0;top:0;width:2000;height:1000"), 0);
  // The unclosed <br> sits inside the second font, so this also shows that </font> is still
  // recognised and the in-font flag is taken off.
  EXPECT_EQ(st.info.drawingFlags & kVMLDrawInFont, 0u);
  EXPECT_GOLDEN(st.host.Trace(), "tests/vmltext/golden/textbox.trace",
                "A text box read by the built-in reader while its shape's text is sent: the\n"
                "text frame (804) and the text block (1024 ... 1025, 805) around the content;\n"
                "each font element sends its face (when not empty) and size; every run of\n"
                "whitespace, the line feed and the tab reference included, goes out as one\n"
                "space; the unclosed <br> changes nothing; text outside a font is sent too.");
}

// Committed text of a trace, joined.
std::string Committed(const zavhost::RecordingHost& host) {
  // Joining the pieces lets a test compare the text without knowing where it was split. The
  // capture ends at the first quotation mark, so this suits texts that contain none.
  std::string out;
  const std::regex text("HostCommitCharBuffer .*text=\"([^\"]*)\"");
  // The blank after the number is part of the search, otherwise #6 would also match calls numbered
  // #60 and up.
  for (const std::string& l : LinesWith(host, "#6 ")) {
    std::smatch m;
    if (std::regex_search(l, m, text)) out += m[1];
  }
  return out;
}

TEST(VmlTextbox, WhitespaceRunsAcrossPiecesAndNoBuffer) {
  // The length is chosen to fall on the edge of a piece: 255 letters and one blank make 256
  // characters, so the run of whitespace is split exactly after its first blank.
  const std::string run255(255, 'a');
  {
    // Piece one ends with the first space of the run; the run goes on into
    // piece two, which sends no second space.
    State st(1);
    EXPECT_EQ(ReadTextbox(st, "<v:textbox>" + run255 + "   \n\t b </v:textbox>",
                          u"width:2000;height:1000"), 0);
    // The whole run of blanks, line feed and tab counts as one space although it spans two pieces,
    // and the blank after b survives as a trailing space.
    EXPECT_EQ(Committed(st.host), run255 + " b ");
    EXPECT_EQ(LinesWith(st.host, "#6 ").size(), 2u);
  }
  {
    State st(1);
    // The host now refuses a buffer. The 258 characters still make two pieces, each piece is
    // reported and dropped, and the read goes on to answer 0.
    st.host.script.giveCharBuffer = false;
    EXPECT_EQ(ReadTextbox(st, "<v:textbox>" + run255 + "xyz</v:textbox>", u"width:2000;height:1000"), 0);
    EXPECT_EQ(LinesWith(st.host, "#25 ").size(), 2u);  // one report per dropped piece
    EXPECT_TRUE(LinesWith(st.host, "#6 ").empty());
  }
}

// What the callback gets through its context pointer: it writes the calls it sees and reads from
// here what to answer. With stopAt left empty no named element matches, so every call gets the
// plain answer.
struct Seen {
  std::vector<std::string> calls;
  uint16_t answer = 1;
  std::string stopAt;  // local name whose start tag gets 5
};

// Logs each call as one word: "text" for text, the local name for a start tag, the name with a
// slash for an end tag. Only a start tag can trigger the 5, so the end tag of the same element
// still gets the ordinary answer.
uint16_t Callback(uint32_t isText, O12TagRecord* tag, UTXMLREADER*, const char16_t* name, void* ctx) {
  Seen* seen = static_cast<Seen*>(ctx);
  const std::string n = vmltest::Narrow(name);
  const bool end = (tag->flags & kO12TagEnd) != 0;
  seen->calls.push_back(isText ? "text" : (end ? "/" : "") + n);
  if (!isText && !end && n == seen->stopAt) return 5;
  return seen->answer;
}

TEST(VmlTextbox, ElementCallbackTakesTheForeignContent) {
  const std::string body = "<v:textbox><div>one<font face=\"F\">two</font></div></v:textbox>";
  struct Case {
    uint16_t answer;
    const char* stopAt;
    uint16_t status;
    const char* calls;
  };
  // The v:textbox's own tags are absent from the expected calls; only what lies inside it is
  // offered. When font is answered with 5, that value comes back as the status of the read, and
  // neither the text "two" nor any end tag is offered afterwards.
  const Case cases[] = {
      {1, "", 0, "div text font text /font /div"},   // 1: handled
      {0, "", 0, "div text font text /font /div"},   // 0 goes on too
      {1, "font", 5, "div text font"},                // another answer ends the read
  };
  for (const Case& c : cases) {
    State st(1);
    Seen seen;
    seen.answer = c.answer;
    seen.stopAt = c.stopAt;
    // Installed before the read starts, since having a callback is what turns the content away
    // from the built-in reader.
    st.get()->callback = Callback;
    st.get()->callbackContext = &seen;
    EXPECT_EQ(ReadTextbox(st, body, u"width:2000;height:1000"), c.status);
    std::string calls;
    for (const auto& s : seen.calls) calls += (calls.empty() ? "" : " ") + s;
    EXPECT_EQ(calls, c.calls);
    // The callback, not the built-in reader, saw the text.
    EXPECT_TRUE(LinesWith(st.host, "#6 ").empty());
    EXPECT_TRUE(LinesWith(st.host, "#44 ").empty());
  }
}

TEST(VmlTextbox, HostileContent) {
  struct Case {
    const char* name;
    std::string xml;
    bool seek;  // stand before the v:textbox (else the reader stays where it is)
    uint16_t status;
  };
  const Case cases[] = {
      {"content cut off", "<v:textbox><div>abc", true, 0xFFFF},
      {"nested text boxes count their depth",
       Xml("<v:textbox><v:textbox>in</v:textbox>out</v:textbox><v:textbox>after</v:textbox>"),
       true, 0},
      {"a deep tree of foreign elements", Xml("<v:textbox>" + std::string(20000, 'x') +
                                              [] {
                                                // None of the 3000 elements is closed, so
                                                // </v:textbox> arrives while all of them are open.
                                                // The read must still take it as the end of the text
                                                // box and answer 0.
                                                std::string s;
                                                for (int i = 0; i < 3000; ++i) s += "<d>";
                                                return s + "t";
                                              }() + "</v:textbox>"),
       true, 0},
  };
  for (const Case& c : cases) {
    State st(1);
    WordRecords(st);
    Open(st, kVMLTagRect, u"width:2000;height:1000");
    // Strings that already start with <xml are used as they are, the others are wrapped. The
    // cut-off row is wrapped as well, but its div and its text box stay without end tags, which
    // gives 0xFFFF.
    Reader r(c.xml[0] == '<' && c.xml.compare(0, 4, "<xml") == 0 ? c.xml : Xml(c.xml));
    ASSERT_TRUE(r.ok());
    if (c.seek) { ASSERT_TRUE(SeekTo(r.get(), kVMLGroupVml, kVMLTagTextbox)) << c.name; }
    st.get()->readingFlags |= kVMLReadSendingText;
    EXPECT_EQ(VMLReadTextboxContent(r.get(), st.get()), c.status) << c.name;
    // The checks apply only to reads that reached their end; a read that broke off is judged by
    // its status alone.
    if (c.status == 0) {
      // Every frame opened is closed, and nothing after the root is read.
      EXPECT_EQ(LinesWith(st.host, "#51 record 804").size(), LinesWith(st.host, "#51 record 805").size());
      // The word occurs only in the nested row, in the text box that follows the one being read.
      // Seeing it would mean that the inner </v:textbox> was counted wrongly and the read ran on
      // past its own end tag.
      EXPECT_EQ(Committed(st.host).find("after"), std::string::npos) << c.name;
    }
  }
  // The reader on an end tag: 15; at the end of the part: 0xFFFF.
  State st(1);
  Reader r(Xml("<v:textbox/>"));
  O12TagRecord tag;
  UTXMLReadNextTag(r.get(), &tag, nullptr);  // <xml>
  UTXMLReadNextTag(r.get(), &tag, nullptr);  // <v:textbox>
  // These calls build on each other. The empty element yields a start and an end token; the
  // refused call still consumes the end tag, so the next read is </xml> and the call after that
  // meets the end of the part.
  EXPECT_EQ(VMLReadTextboxContent(r.get(), st.get()), kFutBadArgument);  // its end tag
  UTXMLReadNextTag(r.get(), &tag, nullptr);  // </xml>
  EXPECT_EQ(VMLReadTextboxContent(r.get(), st.get()), 0xFFFF);
  EXPECT_EQ(VMLReadTextboxContent(nullptr, st.get()), kFutBadArgument);
}

// A text path on a 2000 x 1000 rectangle whose shape block has fill and
// pen colours and the fit flag; the trace from the frame record on.
std::string TextPath(const std::string& element, uint32_t fill, uint32_t pen, uint32_t fits,
                     uint16_t* status = nullptr) {
  State st(1);
  WordRecords(st);
  Open(st, kVMLTagRect, u"left:0;top:0;width:2000;height:1000");
  VMLState* s = st.get();
  s->shape.fillColor = fill;
  s->shape.pen.color = pen;
  s->shape.textPathFits = fits;
  // The v:stroke is always there, so that a call with an empty element still has a tag to put the
  // bookmark on.
  Reader r(Xml("<v:rect>" + element + "<v:stroke/></v:rect>"));
  EXPECT_TRUE(r.ok());
  // Without a text path the bookmark stands on the stroke.
  EXPECT_TRUE(SeekTo(r.get(), kVMLGroupVml, element.empty() ? kVMLTagStroke : kVMLTagTextpath,
                     &s->shape.textPath));
  O12TagRecord tag;
  // Reads past the found tag, so the output routine has to go back to the bookmark for the element
  // and then return here, which the position check below verifies.
  UTXMLReadNextTag(r.get(), &tag, nullptr);
  const uint32_t before = UTXMLGetPosition(r.get());
  st.host.Clear();
  const uint16_t st_ = VMLOutputTextPath(r.get(), s);
  if (status) *status = st_;
  EXPECT_EQ(UTXMLGetPosition(r.get()), before);  // the reader is put back
  return st.host.Trace();
}

// The style gives 12pt, sent as 24 half points. Fill 0xFFFFFF and pen 0 are 255 apart in each
// channel, so the border is sent as well.
TEST(VmlTextPath, SizeBorderAndCharacters) {
  EXPECT_GOLDEN(TextPath("<v:textpath style=\"font-family:&quot;Arial Black&quot;;font-size:12pt\""
                         " string=\"A&#9;B&#10;C\"/>",
                         0xFFFFFF, 0, 0),
                "tests/vmltext/golden/textpath.trace",
                "A text path: frame 804 inset by 144/72 with anchor 0x4040, the two text-path\n"
                "attributes (12), the fill colour as text colour, a border in the pen colour\n"
                "(fill and pen differ), size 24 (12pt in half points), the font family, and the\n"
                "string with its tab (special 1) and line feed (special 5), then 805.");

  struct Case {
    const char* name;
    const char* element;
    uint32_t fill, pen, fits;
    // 16448 is 0x4040, the plain anchor word; a fitted path has 606272, which is 0x94040, the same
    // bits with 0x90000 added. The edges are the same in all rows: 2000 x 1000 less 144 and 72 on
    // each side gives 144 72 1856 928.
    const char* frame;  // words of 804 after its four edges
    const char* size;   // the size line's argument, "" for none
    bool border;
  };
  // Sizes are in half points: 1pt is 2, which fitting raises to 24, and a style that names no size
  // gives 72, while no style at all sends no size line. The border depends on the largest
  // difference in a single colour channel: 0x20 (32) sends none, 0x21 (33) sends one. Red is the
  // low byte and blue the high one.
  const Case cases[] = {
      {"no style: no size", "<v:textpath string=\"x\"/>", 0x123456, 0x123456, 0, " 16448", "", false},
      {"style without a size: 72", "<v:textpath style=\"font-family:Arial\" string=\"x\"/>", 0, 0,
       0, " 16448", "72", false},
      {"fitted: size 2 becomes 24", "<v:textpath style=\"font-size:1pt\" string=\"x\"/>", 0, 0, 1,
       " 606272", "24", false},
      {"fitted without a style", "<v:textpath string=\"x\"/>", 0, 0, 1, " 606272", "", false},
      {"channels 32 apart: no border", "<v:textpath string=\"x\"/>", 0x000000, 0x000020, 0,
       " 16448", "", false},
      {"red 33 apart: border", "<v:textpath string=\"x\"/>", 0x000000, 0x000021, 0, " 16448", "",
       true},
      {"blue 33 apart: border", "<v:textpath string=\"x\"/>", 0x210000, 0x000000, 0, " 16448", "",
       true},
  };
  for (const Case& c : cases) {
    const std::string trace = TextPath(c.element, c.fill, c.pen, c.fits);
    // The blank added at the end makes the anchor word match in full rather than as the beginning
    // of a longer number.
    EXPECT_NE(trace.find(std::string("#51 record 804 144 72 1856 928") + c.frame + " "),
              std::string::npos) << c.name << "\n" << trace;
    EXPECT_EQ(trace.find("#102 ") != std::string::npos, c.border) << c.name;
    const size_t size = trace.find("#8 ");
    // The test for npos comes first because substr throws when it starts beyond the end. The line
    // is cut at its line feed, so exactly one size line is compared.
    EXPECT_EQ(size == std::string::npos ? std::string() : trace.substr(size, trace.find('\n', size) - size),
              *c.size ? std::string("#8 HostSetTextPathSize size=") + c.size : std::string())
        << c.name;
  }
}

TEST(VmlTextPath, LongStringsNoStringAndAWrongBookmark) {
  // 5000 characters go out in pieces of 2048.
  const std::string trace = TextPath("<v:textpath string=\"" + std::string(5000, 'w') + "\"/>", 0, 0, 0);
  // 5000 is 2048 + 2048 + 904, which is why three character calls are expected below.
  EXPECT_NE(trace.find("count=2048"), std::string::npos);
  EXPECT_NE(trace.find("count=904"), std::string::npos);
  size_t chars = 0;
  for (size_t p = 0; (p = trace.find("#3 ", p)) != std::string::npos; ++p) ++chars;
  EXPECT_EQ(chars, 3u);
  // Without a string: the frame and its end, no characters.
  const std::string none = TextPath("<v:textpath style=\"font-size:10pt\"/>", 0, 0, 0);
  EXPECT_EQ(none.find("#3 "), std::string::npos);
  EXPECT_NE(none.find("record 805"), std::string::npos);
  // A bookmark on another element: nothing is sent.
  uint16_t status = 1;
  // The status starts as 1, so the 0 checked next can only have come from the call.
  EXPECT_EQ(TextPath("", 0, 0, 0, &status), "");
  EXPECT_EQ(status, 0);
}

// A character outside the basic plane that the full buffer would cut goes
// out whole in the next piece: no piece ends between the two units of a
// surrogate pair.
TEST(VmlTextPath, NoPieceEndsInsideASurrogatePair) {
  // The text is the w's, the two units of U+1F600 and a z, so the counts add up to before + 3.
  // With 2047 w's one unit is free in the 2048 buffer; the pair does not fit, so 2047 go out and
  // then 3. With 2046 the pair just fits. With 4095 it is the second piece that stops one unit
  // short.
  const struct {
    size_t before;       // units before the pair
    const char* counts;  // the HostPutChars counts, in order
  } cases[] = {{2047, "2047 3 "}, {2046, "2048 1 "}, {4095, "2048 2047 3 "}, {2048, "2048 3 "}};
  for (const auto& c : cases) {
    const std::string trace =
        TextPath("<v:textpath string=\"" + std::string(c.before, 'w') + "&#x1F600;z\"/>", 0, 0, 0);
    std::string counts;
    for (size_t p = 0; (p = trace.find("#3 HostPutChars count=", p)) != std::string::npos; ++p) {
      // Takes the digits between "count=" and the next blank, and joins them in call order, so
      // both the sizes and the order of the pieces are compared.
      const size_t at = p + std::strlen("#3 HostPutChars count=");
      counts += trace.substr(at, trace.find(' ', at) - at) + " ";
    }
    EXPECT_EQ(counts, c.counts) << c.before;
    // D83D and DE00 are the two halves of U+1F600. Either one showing up as an escape means that
    // half went out without its partner.
    EXPECT_EQ(trace.find("\\uD83D"), std::string::npos) << c.before;
    EXPECT_EQ(trace.find("\\uDE00"), std::string::npos) << c.before;
  }
}

TEST(VmlEndShape, TextPathAndTextDataSteps) {
  // A shapetype ends without text; a hidden shape sends nothing; flags are
  // cleared either way.
  struct Case {
    const char* name;
    uint32_t id;
    const char16_t* style;
    uint32_t flags;
    // An empty string stands for a shape that sends none of these codes.
    const char* expect;  // the codes of the records and attributes sent
  };
  const Case cases[] = {
      {"text path", kVMLTagRect, u"width:2000;height:1000", kVMLBlockTextPath, "804 805"},
      {"legacy text data", kVMLTagRect, u"width:2000;height:1000", kVMLBlockTextData,
       "804 1024 1025 805"},
      {"hidden", kVMLTagRect, u"width:2000;height:1000;visibility:hidden",
       kVMLBlockTextPath | kVMLBlockTextData | kVMLBlockTextBox, ""},
      {"shapetype", kVMLTagShapetype, nullptr, kVMLBlockTextPath | kVMLBlockTextData, ""},
  };
  for (const Case& c : cases) {
    State st(1);
    WordRecords(st);
    Reader r(Xml("<v:rect><v:textpath string=\"t\"/><p:textdata id=\"rId9\"/></v:rect>"));
    VMLState* s = st.get();
    Open(st, c.id, c.style);
    // The markup holds both kinds of text in each row and both bookmarks are set below, so these
    // flags, the tag and the style alone decide what the end of the shape sends.
    s->shape.flags |= c.flags;
    // The two seeks follow the order of the elements in the markup.
    ASSERT_TRUE(SeekTo(r.get(), kVMLGroupVml, kVMLTagTextpath, &s->shape.textPath));
    ASSERT_TRUE(SeekTo(r.get(), kVMLGroupPowerPoint, kVMLTagTextData, &s->shape.textData));
    st.host.Clear();
    EXPECT_EQ(Close(st, c.id, r.get()), 0);
    std::string codes;
    for (const std::string& l : st.host.lines()) {
      if (l.compare(0, 11, "#51 record ") == 0 || l.compare(0, 14, "#52 attribute ") == 0) {
        // The search starts at index 4, past the blank after the call number, so it finds the
        // blank after "record" or "attribute"; the code begins one further on. If nothing follows
        // the code, substr simply takes the rest of the line.
        const size_t at = l.find(' ', 4) + 1;
        const std::string code = l.substr(at, l.find(' ', at) - at);
        // Code 783 is left out of the comparison.
        if (code != "783") codes += (codes.empty() ? "" : " ") + code;
      }
    }
    EXPECT_EQ(codes, c.expect) << c.name << "\n" << st.host.Trace();
    if (c.id != kVMLTagShapetype) {
      EXPECT_EQ(s->shape.flags & (kVMLBlockTextPath | kVMLBlockTextData | kVMLBlockTextBox), 0u)
          << c.name;
    }
    // Checked for each row, the shapetype included: closing a shape must not leave the state
    // marked as sending text.
    EXPECT_EQ(s->readingFlags & kVMLReadSendingText, 0u);
  }
}

// A presentation package whose VML part refers to a legacy text part
// (rId5, its member path not ASCII), an external one (rId6) and one that is
// missing from the package (rId8); the VML's p:textdata elements name rId5,
// rId6, rId7 (no relationship) and rId8 in that order.
class TextDataPackage {
 public:
  // Builds the archive in memory and then walks it as a caller would: package, slide through rId1,
  // VML part through the slide's own rId1. A constructor has no status to return, so a step that
  // fails leaves the later pointers null, and the tests assert vml() before using it.
  TextDataPackage() {
    const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    zavtest::ZipBuilder z;
    z.Add("_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + type +
                             "officeDocument\" Target=\"ppt/slides/slide1.xml\"/></Relationships>");
    z.Add("ppt/slides/slide1.xml", "<sld/>");
    z.Add("ppt/slides/_rels/slide1.xml.rels",
          rels + "<Relationship Id=\"rId1\" Type=\"" + type + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>"
                 "</Relationships>");
    std::string vml;
    for (const char* id : {"rId5", "rId6", "rId7", "rId8"}) {
      // Each shape also carries p:iscomment in front of its p:textdata. That marks it as a
      // comment, and gives the test an element for a bookmark on the wrong tag.
      vml += std::string("<v:shape id=\"") + id + "\"><p:iscomment/><p:textdata id=\"" + id + "\"/></v:shape>";
    }
    z.Add("ppt/drawings/vmlDrawing1.vml", Xml(vml));
    // Targets are relative to ppt/drawings, so ../text leads to ppt/text. The target of rId5 and
    // the member added below must have the same bytes, C3 A9 being the UTF-8 form of one letter.
    // The x after \xa9 is no hex digit and so ends the escape.
    z.Add("ppt/drawings/_rels/vmlDrawing1.vml.rels",
          rels + "<Relationship Id=\"rId5\" Type=\"" + type + "legacyText\" Target=\"../text/t\xc3\xa9xt1.bin\"/>"
                 "<Relationship Id=\"rId6\" Type=\"" + type + "legacyText\" Target=\"http://example.com/t.bin\" TargetMode=\"External\"/>"
                 "<Relationship Id=\"rId8\" Type=\"" + type + "legacyText\" Target=\"../text/missing.bin\"/>"
                 "</Relationships>");
    z.Add("ppt/text/t\xc3\xa9xt1.bin", legacytest::TextPart(legacytest::TextBytes("Hello")));
    // Kept as a member because the file is opened on this memory: the bytes must stay unchanged
    // and alive until file_ is closed in the destructor.
    bytes_ = z.Finish();
    if (IOOpenMemory(&file_, bytes_.data(), bytes_.size(), 0) != 0) return;
    if (PKGInit(file_, &pkg_) != 0) return;
    if (PKGOpenFileByRelId(&slide_, u"rId1", pkg_) != 0) return;
    PKGOpenFileByRelId(&vml_, u"rId1", slide_);
  }
  ~TextDataPackage() {
    // Closes in the reverse order of opening: the VML part, the slide, the package, and last the
    // file they are read from.
    PKGCloseFile(vml_);
    PKGCloseFile(slide_);
    PKGDeinit(pkg_);
    if (file_) file_->Close(file_);
  }
  // Both accessors lend handles that this object closes, so whatever uses them must be done before
  // it is destroyed.
  HIOFILE file() const { return file_; }
  PKGFile* vml() const { return vml_; }

 private:
  std::string bytes_;
  HIOFILE file_ = nullptr;
  PKGFile* pkg_ = nullptr;
  PKGFile* slide_ = nullptr;
  PKGFile* vml_ = nullptr;
};

TEST(VmlCommentText, LegacyTextDataOfAComment) {
  vmltest::HeapBalance balance;
  // Declared before the state, so the package outlives the state that caches one of its parts.
  TextDataPackage pkg;
  ASSERT_NE(pkg.vml(), nullptr);
  State st(2);
  MSBINLegacyDocTextInfo info = {};
  VMLSetLegacyDocTextInfo(&st.handle, &info);
  uint16_t index = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml()), 0);
  VMLState* s = st.get();
  UTXMLREADER* reader = s->currentEntry->reader;
  struct Case {
    const char* name;
    uint32_t group, id;
    // Which matching element to stop at, counted from 0: for p:textdata 0 is rId5, 1 is rId6, 2 is
    // rId7 and 3 is rId8.
    int n;
    uint16_t status;
    bool text;
  };
  // Only an id without a relationship gives kFutNotFound. A relationship whose target is external
  // or absent from the package answers 0 and sends nothing, so a caller cannot tell from the
  // status whether text went out.
  const Case cases[] = {
      {"text data in the package (a UTF-8 member path)", kVMLGroupPowerPoint, kVMLTagTextData, 0, 0, true},
      {"an external target sends no text", kVMLGroupPowerPoint, kVMLTagTextData, 1, 0, false},
      {"no such relationship", kVMLGroupPowerPoint, kVMLTagTextData, 2, kFutNotFound, false},
      {"a member that is not there", kVMLGroupPowerPoint, kVMLTagTextData, 3, 0, false},
      {"the bookmark not on p:textdata", kVMLGroupPowerPoint, kVMLTagIsComment, 0, 18, false},
  };
  for (const Case& c : cases) {
    // Goes back to the first shape before every row. The seek counts matches from where the reader
    // stands, so without this n would pick a different element after the first row.
    ASSERT_EQ(UTXMLRestoreStateInfoEx(reader, &VMLShapeAt(0, s)->start), 0u);
    ASSERT_TRUE(SeekTo(reader, c.group, c.id, &s->shape.textData, c.n)) << c.name;
    st.host.Clear();
    EXPECT_EQ(VMLOutputCommentTextData(reader, s), c.status) << c.name;
    const std::string trace = st.host.Trace();
    EXPECT_EQ(trace.find("Hello") != std::string::npos, c.text) << c.name << "\n" << trace;
    if (!c.text) { EXPECT_EQ(trace, "") << c.name; }
  }

  // At the end of a comment shape: the text frame and block around the text.
  WordRecords(st);
  // The shape is set up by hand here: current shape, bookmark and text-data flag are put in place,
  // then the end of the shape is left to send the text.
  s->currentShape = 0;
  // 100pt by 50pt is 2000 by 1000 in twentieths of a point, the size searched for in the frame
  // record below.
  Open(st, kVMLTagShape, u"position:absolute;width:100pt;height:50pt");
  ASSERT_EQ(UTXMLRestoreStateInfoEx(reader, &VMLShapeAt(0, s)->start), 0u);
  ASSERT_TRUE(SeekTo(reader, kVMLGroupPowerPoint, kVMLTagTextData, &s->shape.textData, 0));
  s->shape.flags |= kVMLBlockTextData;
  st.host.Clear();
  EXPECT_EQ(Close(st, kVMLTagShape, reader), 0);
  const std::string trace = st.host.Trace();
  const size_t frame = trace.find("#51 record 804 0 0 2000 1000");
  const size_t begin = trace.find("#52 attribute 1024");
  const size_t text = trace.find("Hello");
  const size_t end = trace.find("#52 attribute 1025");
  const size_t close = trace.find("#51 record 805");
  // The order is what matters: frame opened, text block begun, text, block ended, frame closed.
  EXPECT_TRUE(frame < begin && begin < text && text < end && end < close) << trace;
}

TEST(VmlCommentText, PresentationCommentReadWhole) {
  // The first comment shape read by the reading pass: its legacy text goes
  // out inside a text frame and text block at the shape's end.
  vmltest::HeapBalance balance;
  TextDataPackage pkg;
  ASSERT_NE(pkg.vml(), nullptr);
  State st(2);
  WordRecords(st);
  MSBINLegacyDocTextInfo info = {};
  VMLSetLegacyDocTextInfo(&st.handle, &info);
  uint16_t cache = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &cache, pkg.file(), pkg.vml()), 0);
  vmltest::ReadStats stats;
  // The part must be in the cache first, then the drawing is prepared, and only then can its shape
  // be read by the index the cache gave out.
  ASSERT_EQ(VMLFilePrepDrawing(&st.handle, 0, 0), 0);
  // Unlike the test above, no bookmark or flag is set by hand: the reading pass has to find
  // p:textdata itself and remember it until the shape ends.
  vmltest::ReadShape(st, 0, cache, &stats);
  EXPECT_EQ(stats.status, 0);
  EXPECT_PAIRS_CLOSED(st.host);
  const std::string trace = st.host.Trace();
  const size_t frame = trace.find("#51 record 804");
  const size_t begin = trace.find("#52 attribute 1024");
  const size_t text = trace.find("Hello");
  const size_t end = trace.find("#52 attribute 1025");
  const size_t close = trace.find("#51 record 805");
  EXPECT_TRUE(frame < begin && begin < text && text < end && end < close) << trace;
}

}  // namespace
