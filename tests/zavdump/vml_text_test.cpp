// zavdump's view of VML text: a workbook whose legacy drawing holds a visible
// comment, a text path and a check box shows the comment's text box, the
// text path's characters, and the check box read through VMLProcessControl
// with its text, glyph and picture object; and for every workbook of the
// corpus, the text of every text box and text path that the independent
// reading finds is in zavdump's trace of its VML part, in order.
#include <gtest/gtest.h>

#include <string>

#include "common/corpus_packages.h"
#include "common/zipbuild.h"
#include "vmltext/text_oracle.h"
#include "zavdump/zavdump_run.h"

namespace {

using zavdumptest::RunZavdump;
using zavdumptest::TempFile;

TEST(ZavdumpVmlText, WorkbookTextBoxesTextPathsAndControls) {
  const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
      "<v:shape id=\"c\" style=\"position:absolute;margin-left:60pt;width:108pt;height:59pt;visibility:visible\">"
      "<v:textbox><div><font face=\"Tahoma\" size=\"9\">Author:</font> comment  text</div></v:textbox>"
      "<x:ClientData ObjectType=\"Note\"><x:Anchor>1,15,0,2,3,15,4,16</x:Anchor></x:ClientData></v:shape>"
      "<v:shape id=\"t\" style=\"position:absolute;width:200pt;height:50pt\">"
      "<v:textpath style=\"font-family:Arial\" string=\"Word Art\"/></v:shape>"
      "<v:shape id=\"k\" style=\"position:absolute;margin-left:48pt;margin-top:15pt;width:60pt;height:15pt\">"
      "<v:textbox><div><font face=\"Tahoma\" size=\"8\">Check 1</font></div></v:textbox>"
      "<x:ClientData ObjectType=\"Checkbox\"><x:Checked>1</x:Checked><x:Anchor>1,0,1,0,3,0,2,0</x:Anchor>"
      "</x:ClientData></v:shape></xml>";
  zavtest::ZipBuilder z;
  z.Add("_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + type +
                           "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  z.Add("xl/workbook.xml", "<workbook/>");
  z.Add("xl/_rels/workbook.xml.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + type +
                                          "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  z.Add("xl/worksheets/sheet1.xml", "<worksheet/>");
  z.Add("xl/worksheets/_rels/sheet1.xml.rels",
        rels + "<Relationship Id=\"rId1\" Type=\"" + type + "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>"
               "</Relationships>");
  z.Add("xl/drawings/vmlDrawing1.vml", vml);
  TempFile doc(z.Finish());
  const auto r = RunZavdump({doc.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // In order: the comment's text, the text path's characters, then the
  // control read on its own with its text and checked glyph.
  const char* expected[] = {"text=\"Author:\"", "text=\" comment text\"", "text=\"Word Art\"",
                            "zavdump: VML control 0 of", "text=\"Check 1\"", "code=777", "code=773",
                            "#62 HostBeginObject code=0xA0090000 id=0x200003"};
  size_t at = 0;
  for (const char* e : expected) {
    const size_t found = r.out.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\n" << r.out;
    at = found;
  }
}

// The characters of a part's section of a trace: committed buffers and
// text-path characters, special characters as spaces, whitespace collapsed.
std::string SentText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    if (l.rfind("#7 HostPutSpecialChar", 0) == 0) text += ' ';
    if (l.rfind("#6 HostCommitCharBuffer", 0) != 0 && l.rfind("#3 HostPutChars", 0) != 0) continue;
    const size_t at = l.find(" text=\"");
    if (at != std::string::npos) text += vmltext::Unjson(l.substr(at + 6));
  }
  return vmltext::Collapse(text);
}

TEST(ZavdumpVmlText, CorpusWorkbooksSendEveryText) {
  const std::string corpus = zavtest::CorpusDir();
  if (!zavtest::HaveCorpus()) GTEST_SKIP() << "no corpus at " << corpus;
  int parts = 0, texts = 0;
  const auto workbook = [](const zavtest::CorpusRow& row) { return row.file.find(".xlsx") != std::string::npos; };
  const bool swept = zavtest::ForEachCorpusPackage(corpus, workbook, [&](const zavtest::CorpusDocument& doc) {
    const zavtest::CorpusRow& row = doc.row;
    const std::string& path = doc.path;
    const std::vector<std::string> members = vmltext::VmlMembers(doc.pkg);
    if (members.empty()) return;
    const auto expected = vmltext::Oracle(path, members);
    const auto r = RunZavdump({path});
    EXPECT_EQ(r.exitCode, 0) << row.file << "\n" << r.err;
    for (const auto& [member, want] : expected) {
      const std::vector<std::string> section = zavdumptest::Section(r.out, member);
      if (section.empty()) continue;  // a part no sheet refers to
      ++parts;
      const std::string sent = SentText(section);
      size_t at = 0;
      for (const std::string& t : want) {
        const size_t found = sent.find(t, at);
        EXPECT_NE(found, std::string::npos) << row.file << " " << member << ": \"" << t << "\" not in the trace";
        if (found != std::string::npos) at = found + t.size();
        ++texts;
      }
    }
  });
  if (!swept) return;
  std::printf("workbook VML parts compared: %d, texts: %d\n", parts, texts);
  EXPECT_GT(parts, 10);
}

}  // namespace
