// Chart text: the chart's text defaults and default character properties,
// text-style objects by kind, the rotation of chart text, default captions
// and the word strings behind them.
#include <gtest/gtest.h>

#include <string>

#include "charts/chart_text.h"
#include "charts/text_fixture.h"
#include "host_check.h"
#include "oa12textread.h"
#include "zavut_words.h"

namespace {

using charttest::TextChart;
using dmlreader::HeapBalance;

// A chart part with the given chart-space children before an empty chart.
std::string Space(const std::string& extra) { return extra + "<c:chart/>"; }

// A txPr (in the chart vocabulary) around DrawingML text-body content.
std::string TxPr(const std::string& inner) {
  // The prefixes are declared here because Body reads this element as a document of its own.
  // Placed inside a chart space, as the text defaults test does, they repeat the same bindings and
  // change nothing.
  return std::string("<c:txPr xmlns:c=\"") + charttest::kNsC + "\" xmlns:a=\"" + dmlreader::kNsA + "\">" +
         inner + "</c:txPr>";
}

// A text body read from a txPr with the body defaults, as the chart readers
// read it.
class Body {
 public:
  // The reader lives only as long as the constructor, while the body stays usable until the object
  // goes. Failures are reported with EXPECT because gtest's ASSERT macros return from the function
  // and cannot be used in a constructor.
  Body(const std::string& inner, Oa12State* state) {
    dmlreader::Reader reader(TxPr(inner));
    EXPECT_TRUE(reader.ok());
    // Entering the element comes first, as the parser below reads from the reader's current place.
    EXPECT_NE(reader.Enter("txPr", state).identity, 0u);
    EXPECT_EQ(Oa12ParseTXBODY(reader.get(), &body, 1, state), 0);
  }
  ~Body() { Oa12DestroyTextBody(&body); }
  // Zeroed before the constructor's body runs, so the destructor never meets uninitialised fields,
  // even after a failed read.
  Oa12TextBody body{};
};

TEST(ChartText, DefaultCharacterProperties) {
  // Sizes are in twips, 20 to a point: 200 is 10 points and 360 is 18. Colours have red in the low
  // byte, so 0x0000FF is red. "None given" needs a value outside the colours for givenColour,
  // since 0 would be black.
  struct Case {
    const char* name;
    uint32_t style;
    bool theme;
    uint32_t givenSize;    // 0: none given
    uint32_t givenColour;  // with a solid fill; 0xFFFFFFFF: none given
    uint32_t size, colour;
  };
  // Styles 40 and 41 sit on both sides of the change from tx1 to bg1, so an error by one in that
  // comparison fails a row.
  const Case cases[] = {
      {"style 0: 10 points in tx1, the minor fonts", 0, true, 0, 0xFFFFFFFFu, 200, charttest::kTx1},
      {"style 40 still tx1", 40, true, 0, 0xFFFFFFFFu, 200, charttest::kTx1},
      {"style 41 takes bg1", 41, true, 0, 0xFFFFFFFFu, 200, charttest::kBg1},
      {"given size and colour stay", 0, true, 360, 0x0000FF, 360, 0x0000FF},
      {"no theme: no fonts", 0, false, 0, 0xFFFFFFFFu, 200, charttest::kTx1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    TextChart t(Space(""), c.theme);
    ASSERT_EQ(t.status, 0);
    t.chart()->style = c.style;
    // A property counts as given through its bit in present, so the value and the bit are set
    // together below. With neither branch taken the structure is all zero and the defaults fill
    // everything.
    Oa12CharProps props{};
    if (c.givenSize) {
      props.size = c.givenSize;
      props.present |= kOa12CharSize;
    }
    if (c.givenColour != 0xFFFFFFFFu) {
      props.fill.kind = kOa12FillSolid;
      props.fill.flags = kOa12FillHasColor;
      props.fill.color.value = c.givenColour;
      props.present |= kOa12CharFill;
    }
    Oa12DefaultChartCharProps(&props, &t.ctx);
    // The mask 0x3C1 has five bits, and all of them must be set afterwards whether the value was
    // given or filled in; other bits are not checked.
    EXPECT_EQ(props.present & 0x3C1u, 0x3C1u);
    EXPECT_EQ(props.size, c.size);
    // The call also leaves the resulting size and colour on the chart, including values the caller
    // gave, as the row with 360 and red shows.
    EXPECT_EQ(t.chart()->textSize, c.size);
    EXPECT_EQ(t.chart()->textColor, c.colour);
    // The expected fonts are looked up in the theme and not written as fixed numbers, so the test
    // does not depend on how the fonts are numbered.
    uint32_t latin = 0, ea = 0, cs = 0;
    Oa12GetThemeFont(2, 1, &latin, t.frame.state.get());
    Oa12GetThemeFont(2, 2, &ea, t.frame.state.get());
    Oa12GetThemeFont(2, 3, &cs, t.frame.state.get());
    if (c.theme) {
      // Without this check a failed lookup would compare 0 with 0 and the row would pass.
      EXPECT_NE(latin, 0u);
      EXPECT_EQ(props.fonts.latin, latin);
      EXPECT_EQ(props.fonts.eastAsian, ea);
      EXPECT_EQ(props.fonts.complexScript, cs);
    } else {
      EXPECT_EQ(props.fonts.latin, 0u);
      EXPECT_EQ(props.fonts.eastAsian, 0u);
    }
    // Freed by hand before the balance leaves scope, as the properties are a plain local filled by
    // this test.
    Oa12DestroyFill(&props.fill);
  }
}

TEST(ChartText, TextDefaultsGolden) {
  struct Case {
    const char* name;
    std::string space;
    uint32_t size;
  };
  // The size in the markup is in hundredths of a point: 1400 is 14 points, times 20 gives 280
  // twips. The last row has a txPr but no paragraph and falls back to the same 200 as a chart
  // space without one.
  const Case cases[] = {
      {"no chart-space text properties", Space(""), 200},
      {"text properties whose paragraph gives 14 points, bold and red in its defRPr",
       TxPr("<a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\" b=\"1\"><a:solidFill>"
            "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:defRPr></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p>") +
           "<c:chart/>",
       280},
      {"text properties without a paragraph", TxPr("<a:bodyPr/><a:lstStyle/>") + "<c:chart/>", 200},
  };
  std::string trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeapBalance balance;
    TextChart t(c.space);
    ASSERT_EQ(t.status, 0);
    // Drops the calls recorded while the chart was set up, so the trace starts with the text
    // defaults.
    t.host().Clear();
    EXPECT_EQ(Oa12OutputChartTextDefaults(t.reader, &t.ctx), 0);
    // The style's id is the last one handed out: with id 4 the counter stands at 5. An object that
    // took an id after the style would break this.
    EXPECT_EQ(static_cast<uint32_t>(t.chart()->textStyle) + 1, t.frame.state->objectCounter);
    EXPECT_EQ(t.chart()->textSize, c.size);
    // A top of -1 is an empty stack: the tags opened while reading the text properties have all
    // been closed again.
    EXPECT_EQ(t.frame.state->tagStack.top, -1);
    trace += std::string("== ") + c.name + "\n" + t.host().Trace();
  }
  EXPECT_GOLDEN(trace, "tests/charts/golden/text_defaults.trace",
                "The chart's text defaults: one text-style object (0xA008001C, record\n"
                "{28, id, 1, 0, -1, -1, id}) per chart. Without text properties: the\n"
                "character properties first (colour tx1 0x112233, the theme's minor fonts,\n"
                "10 points = 200 twips), then the default paragraph (left, tab 1440, single\n"
                "spacing). With a paragraph: its paragraph properties first (no alignment\n"
                "given: the default, left), then its character properties: what its defRPr\n"
                "gives (bold, red 0x0000FF, 14 points = 280 twips) with the defaults' fonts.");
}

TEST(ChartText, TextStylesByKindGolden) {
  HeapBalance balance;
  TextChart t(Space(""));
  ASSERT_EQ(t.status, 0);
  // The chart's own style has to exist before the loop, since kinds 0 and 3 answer its id when
  // they have no body.
  t.Defaults();
  const int32_t chartStyle = t.chart()->textStyle;
  // The trailing underscore keeps this row type from hiding the class Body, which the loop below
  // still needs.
  struct Body_ {
    const char* name;
    const char* inner;  // nullptr: no body
  };
  const Body_ bodies[] = {
      {"no body", nullptr},
      {"a paragraph without alignment, size or colour", "<a:bodyPr/><a:p><a:endParaRPr lang=\"en-US\"/></a:p>"},
      {"a right-aligned paragraph of 16 points, not bold, in its defRPr",
       "<a:bodyPr/><a:p><a:pPr algn=\"r\"><a:defRPr sz=\"1600\" b=\"0\"/></a:pPr></a:p>"},
  };
  std::string trace;
  // Four kinds by three bodies give twelve sections in one golden. The host is cleared for each,
  // so a section holds only its own calls.
  for (uint32_t kind = 0; kind < 4; ++kind) {
    for (const Body_& b : bodies) {
      SCOPED_TRACE(std::string(b.name) + " kind " + std::to_string(kind));
      t.host().Clear();
      int32_t id;
      if (b.inner) {
        // The body is destroyed at the end of this block; only the id is needed afterwards.
        Body body(b.inner, t.frame.state.get());
        id = Oa12DefineChartTextStyle(kind, &body.body, &t.ctx);
      } else {
        id = Oa12DefineChartTextStyle(kind, nullptr, &t.ctx);
      }
      // Ten of the twelve combinations define a style of their own. The other two are kinds 0 and
      // 3 without a body.
      const bool own = b.inner || kind == 1 || kind == 2;
      if (own)
        EXPECT_NE(id, chartStyle);
      else
        EXPECT_EQ(id, chartStyle) << "labels, axes and legend without text use the chart's style";
      trace += "== kind " + std::to_string(kind) + ", " + b.name + "\n" + t.host().Trace();
    }
  }
  EXPECT_GOLDEN(trace, "tests/charts/golden/text_styles.trace",
                "Text styles by kind (0 labels and axes, 1 chart title, 2 axis title, 3\n"
                "legend), each defined under the chart's default style 0x10004: without a\n"
                "body kinds 0 and 3 send nothing (the chart's style serves), kinds 1 and 2 a\n"
                "centred paragraph, bold, the chart's colour and size (chart title 6/5 of it:\n"
                "240 twips). A paragraph without alignment is centred, for the legend left;\n"
                "a missing size, colour or (titles) bold is completed; a right-aligned 16-point\n"
                "paragraph that says not bold keeps that.");
}

TEST(ChartText, Rotation) {
  struct Case {
    const char* bodyPr;
    int32_t degrees;
  };
  // Angles are in 60000ths of a degree, cut to whole degrees: 59999 gives 0. One turn too many is
  // taken off, so 27000000 is 450 and gives 90, and -30000000 is -500 and gives -140. Further out,
  // at -1000 and -2000 degrees, the answer is 0 and not the angle left after whole turns. A
  // vertical direction sets 90 or -90 by itself and is not added to rot: vert with 90 stays 90.
  const Case cases[] = {
      {"<a:bodyPr/>", 0},
      {"<a:bodyPr rot=\"-5400000\"/>", -90},
      {"<a:bodyPr rot=\"5400000\"/>", 90},
      {"<a:bodyPr rot=\"27000000\"/>", 90},
      {"<a:bodyPr rot=\"-30000000\"/>", -140},
      {"<a:bodyPr rot=\"-60000000\"/>", 0},
      {"<a:bodyPr rot=\"-120000000\"/>", 0},
      {"<a:bodyPr rot=\"59999\"/>", 0},
      {"<a:bodyPr vert=\"vert\" rot=\"5400000\"/>", 90},
      {"<a:bodyPr vert=\"eaVert\"/>", 90},
      {"<a:bodyPr vert=\"wordArtVertRtl\"/>", 90},
      {"<a:bodyPr vert=\"vert270\"/>", -90},
      {"<a:bodyPr vert=\"horz\" rot=\"-2700000\"/>", -45},
  };
  dmlreader::State state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodyPr);
    Body body(c.bodyPr, state.get());
    EXPECT_EQ(Oa12GetChartTextRotation(&body.body), c.degrees);
  }
  EXPECT_EQ(Oa12GetChartTextRotation(nullptr), 0);
}

TEST(ChartText, DefaultCaptionsGolden) {
  HeapBalance balance;
  TextChart t(Space(""));
  t.host().Clear();
  // The arguments are the word's id, the number after it and the text style. A number of 0 is left
  // out, and -1 stands for no word or no style, hence the casts to a signed type.
  Oa12OutputChartDefaultText(static_cast<int32_t>(kUTWordChartTitle), 0, 7, &t.ctx);
  Oa12OutputChartDefaultText(static_cast<int32_t>(kUTWordAxisTitle), 0, -1, &t.ctx);
  Oa12OutputChartDefaultText(static_cast<int32_t>(kUTWordSeries), 12, 7, &t.ctx);
  Oa12OutputChartDefaultText(-1, 2147483647, -1, &t.ctx);
  Oa12OutputChartDefaultText(-1, -1, -1, &t.ctx);
  Oa12OutputChartDefaultText(12345, 0, -1, &t.ctx);
  // Switched off last, because the setting stays in force for later calls on this host.
  t.host().script.giveCharBuffer = false;
  Oa12OutputChartDefaultText(static_cast<int32_t>(kUTWordSeries), 3, -1, &t.ctx);
  EXPECT_GOLDEN(t.host().Trace(), "tests/charts/golden/default_captions.trace",
                "Default captions, each a text block (records 1024, 1025) ending with special\n"
                "char 13: \"Chart Title\" in style 7; \"Axis Title\" without a style; \"Series\"\n"
                "then 12 (style 7); no word and 2147483647; no word and -1 read as 4294967295;\n"
                "an unknown word string (nothing); with no character buffer from the host\n"
                "error 30 and the word dropped, the number 3 still sent.");
}

TEST(ChartText, WordStrings) {
  struct Case {
    uint32_t id, capacity;
    std::u16string text;
  };
  // The capacity counts the terminator: "Series" fits in 7, is cut to "Ser" in 4, and in 1 leaves
  // room for the terminator alone. The answer is the length without it, after cutting. The last
  // two ids have no text and give an empty string.
  const Case cases[] = {
      {kUTWordChartTitle, 256, u"Chart Title"}, {kUTWordAxisTitle, 256, u"Axis Title"},
      {kUTWordSeries, 256, u"Series"},          {kUTWordSeries, 7, u"Series"},
      {kUTWordSeries, 4, u"Ser"},               {kUTWordSeries, 1, u""},
      {86035, 256, u""},                        {86039, 256, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " in " + std::to_string(c.capacity));
    // One unit more than the largest capacity, so that the check at index 256 stays inside the
    // array.
    char16_t buffer[257];
    std::fill(buffer, buffer + 257, u'#');
    EXPECT_EQ(UTGetWordString(c.id, buffer, c.capacity, 0), c.text.size());
    // Building the string stops at the terminator, so a missing one would bring in the '#' filling
    // and fail here.
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(buffer[c.capacity], u'#') << "nothing written past the room";
  }
  // With a capacity of 0 not even a terminator may be written; a null buffer likewise answers 0,
  // whatever the capacity says.
  char16_t untouched = u'#';
  EXPECT_EQ(UTGetWordString(kUTWordSeries, &untouched, 0, 0), 0u);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(UTGetWordString(kUTWordSeries, nullptr, 256, 0), 0u);
}

}  // namespace
