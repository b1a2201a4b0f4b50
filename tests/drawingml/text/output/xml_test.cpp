// A text body read from XML by the text-body reader and sent by the text
// output: autofit scale and reduction, an automatic-number bullet, a tab,
// a slide-number field in place of its cached text, superscript, a line
// break and a date field (golden trace).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host_check.h"
#include "oa12textread.h"
#include "textout_fixture.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

using textout::TextFixture;

// Reads the first a:txBody of xml into the fixture's shape.
uint16_t ReadBody(TextFixture& f, const std::string& xml) {
  // The root declares the a prefix. Without it the a: names in the snippet would belong to no
  // declared namespace.
  const std::string text =
      "<root xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + xml + "</root>";
  HIOFILE stream = nullptr;
  UTXMLREADER reader;
  std::memset(&reader, 0, sizeof reader);
  EXPECT_EQ(IOOpenMemory(&stream, text.data(), text.size(), 0), 0u);
  EXPECT_EQ(UTXMLInit(&reader, stream), 0u);
  EXPECT_EQ(Oa12AddTagMaps(&reader), 0);
  // Stays 0xFFFF when no body is found, so a caller that expects 0 fails instead of taking an
  // unread body for an empty one.
  uint16_t status = 0xFFFF;
  O12TagRecord tag;
  // Root, text and body each take a turn, so eight turns reach a body that stands near the start.
  // The bound ends the loop if none comes.
  for (int i = 0; i < 8; ++i) {
    const uint32_t s = UTXMLReadNextTag(&reader, &tag, nullptr);
    if (s == kFutXmlText) continue;
    if (s != 0) break;
    // The root is passed over because its group is not the main one. The element's name is not
    // checked: the first main-group start tag is parsed as the body, so xml has to begin with
    // a:txBody.
    if (tag.group == kOa12GroupMain && !(tag.flags & kO12TagEnd)) {
      // The body parser starts with its element already open, so the start tag read here goes on
      // the state's tag stack first.
      O12TagStackPush(&tag, &f.state->tagStack);
      status = Oa12ParseTXBODY(&reader, &f.shape.textBody, 1, f.state.get());
      break;
    }
  }
  // The reader was set up on the stream, so it is shut down before the stream is closed.
  UTXMLDeInit(&reader);
  if (stream) stream->Close(stream);
  return status;
}

// Takes one body through both halves: ReadBody fills f.shape.textBody, then the output sends that
// same shape to the recording host, whose trace is compared with the golden file.
TEST(TextOutXml, BodyReadAndSentGolden) {
  TextFixture f;
  // Differs from the field's cached "<#>", so a trace shows which of the two was sent.
  f.state->slideNumber = 7;
  f.shape.kind = kOa12PresetRect;
  // At 635 EMU to a twip, 914400 gives 1440 and the height of 457200 gives 720.
  f.shape.xfrm.cx = 914400;
  f.shape.xfrm.cy = 457200;
  ASSERT_EQ(ReadBody(f, "<a:txBody><a:bodyPr anchor=\"ctr\" wrap=\"none\">"
                        "<a:normAutofit fontScale=\"62500\" lnSpcReduction=\"20000\"/></a:bodyPr>"
                        "<a:lstStyle/>"
                        "<a:p><a:pPr marL=\"342900\" indent=\"-342900\"><a:buAutoNum type=\"arabicPeriod\"/>"
                        "<a:spcBef><a:spcPct val=\"50000\"/></a:spcBef></a:pPr>"
                        "<a:r><a:rPr lang=\"en-US\" sz=\"1800\" b=\"1\"/><a:t>One\ttab</a:t></a:r>"
                        "<a:fld id=\"{1}\" type=\"slidenum\"><a:rPr sz=\"1800\"/><a:t>&lt;#&gt;</a:t></a:fld></a:p>"
                        "<a:p><a:r><a:rPr sz=\"1000\" baseline=\"30000\"/><a:t>sup</a:t></a:r><a:br/>"
                        "<a:r><a:t>after</a:t></a:r><a:fld type=\"datetime1\"><a:t>1/1/2020</a:t></a:fld></a:p>"
                        "</a:txBody>"),
            0);
  // Drops whatever the host recorded during the read, so the trace holds the output's calls alone.
  f.host.Clear();
  Oa12OutputTextBody(&f.shape, f.state.get(), f.table());
  EXPECT_PAIRS_CLOSED(f.host);
  EXPECT_GOLDEN(f.host.Trace(), "tests/drawingml/text/output/golden/from_xml.trace",
                "A rect of 1440 x 720 twips; its body read from XML: centred (0x40), no\n"
                "wrap (0x4), default insets 144/72 twips, font scale 62.5%, line-spacing\n"
                "reduction 20% (48/240). Paragraph 1: margin 540, indent -539 (EMU\n"
                "truncated), so first line 1; its space before, zero lines as the first\n"
                "paragraph's, falls below the reduction and is not sent; line spacing\n"
                "240 - 48 = 192; margin tab stop 540; an arabicPeriod bullet at level 0:\n"
                "size 360 x 62.5% = 225, black, marker then \".\"; a bold run of 18 points\n"
                "scaled to 225 with \"One\", special 1, \"tab\"; the slide-number field sends\n"
                "\"7\" through a host buffer and not its cached \"<#>\". Paragraph 2: no\n"
                "bullet (93, 10, 0, 0); superscript 30% of 200 twips (offset 60), size 125,\n"
                "\"sup\"; the line break (special 5); \"after\"; the datetime1 field as special\n"
                "9 only; its space after (zero lines, the last paragraph's) is not sent.\n"
                "At the end level 0 of the bullet is closed, then 1025 and 805.");
}

}  // namespace
