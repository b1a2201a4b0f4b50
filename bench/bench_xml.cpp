// bench_xml.cpp: the XML reader against expat on the same bytes, in the same
// run: a generated 50 MB DrawingML part and a 50 MB VML part. Both sides
// deliver every tag with its namespace, every attribute value decoded and
// every run of text: our reader through UTXMLReadNextTag (with tag maps and
// local names), UTXMLGetNextAttribute and UTXMLReadContent; expat with
// namespace processing and handlers that only touch what they are given.
//
// Both readers fold what they deliver into the same event checksum (each
// start tag's local name and attribute values, each end tag, every character
// of text that is not white space, in document order); a run counts only when
// both reached the end of the part with equal checksums, so a reader that
// stops early or skips content cannot pass.
//
// Figures: the speed ratio (expat's time / ours, the median of seven rounds
// each, in thread CPU time) and the peak memory per byte of part. Memory is the reader's own heap accounting
// (zavxml::HeapBytes: the part as held, the element stack, bookmark tables,
// string chunks and the reader object), sampled through the whole read; the
// 50 MB input that the benchmark itself keeps is not counted, so process RSS
// is not used.
#include <expat.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report.h"
#include "xml/mem_stream.h"
#include "xml_internal.h"
#include "zavut_xml.h"

namespace {

const size_t kTarget = 50u << 20;

// The CPU time of this thread: on a loaded machine the time a reader is not
// scheduled does not count against it.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

std::string DrawingML() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>";
  s.reserve(kTarget + 4096);
  for (int i = 2; s.size() < kTarget; ++i) {
    std::string n = std::to_string(i);
    s += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"Rectangle " + n +
         "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm rot=\"5400000\"><a:off x=\"" +
         std::to_string(i * 12700 % 9144000) + "\" y=\"" + std::to_string(i * 3175 % 6858000) +
         "\"/><a:ext cx=\"1524000\" cy=\"762000\"/></a:xfrm><a:prstGeom prst=\"roundRect\"><a:avLst>"
         "<a:gd name=\"adj\" fmla=\"val 16667\"/></a:avLst></a:prstGeom><a:solidFill><a:schemeClr "
         "val=\"accent1\"><a:lumMod val=\"75000\"/></a:schemeClr></a:solidFill><a:ln w=\"12700\">"
         "<a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill></a:ln></p:spPr><p:txBody><a:bodyPr "
         "rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"en-US\" "
         "sz=\"1800\" dirty=\"0\"/><a:t>Shape number " + n + " &amp; its text</a:t></a:r></a:p>"
         "</p:txBody></p:sp>\r\n";
  }
  s += "</p:spTree></p:cSld></p:sld>";
  return s;
}

std::string Vml() {
  std::string s =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\r\n <o:shapelayout v:ext=\"edit\">\r\n  "
      "<o:idmap v:ext=\"edit\" data=\"1\"/>\r\n </o:shapelayout><v:shapetype id=\"_x0000_t202\" "
      "coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">\r\n  <v:stroke "
      "joinstyle=\"miter\"/>\r\n  <v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/>\r\n "
      "</v:shapetype>";
  s.reserve(kTarget + 4096);
  for (int i = 1025; s.size() < kTarget; ++i) {
    std::string n = std::to_string(i);
    s += "<v:shape id=\"_x0000_s" + n +
         "\" type=\"#_x0000_t202\" style='position:absolute;margin-left:59.25pt;margin-top:1.5pt;"
         "width:108pt;height:59.25pt;z-index:1;visibility:hidden' fillcolor=\"#ffffe1\" "
         "o:insetmode=\"auto\">\r\n  <v:fill color2=\"#ffffe1\"/>\r\n  <v:shadow on=\"t\" "
         "color=\"black\" obscured=\"t\"/>\r\n  <v:path o:connecttype=\"none\"/>\r\n  <v:textbox "
         "style='mso-direction-alt:auto'>\r\n   <div style='text-align:left'><font face=\"Tahoma\" "
         "size=\"9\" color=\"auto\"><b>Author:</b><br/></font><font face=\"Tahoma\" size=\"9\" "
         "color=\"auto\">Comment " + n + " with some words</font></div>\r\n  </v:textbox>\r\n  "
         "<x:ClientData ObjectType=\"Note\">\r\n   <x:MoveWithCells/>\r\n   <x:SizeWithCells/>\r\n   "
         "<x:Anchor>\r\n    1, 15, 0, 2, 3, 15, 4, 16</x:Anchor>\r\n   <x:AutoFill>False</x:AutoFill>"
         "\r\n   <x:Row>" + std::to_string(i % 1000) + "</x:Row>\r\n   <x:Column>0</x:Column>\r\n  "
         "</x:ClientData>\r\n </v:shape>";
  }
  s += "</xml>";
  return s;
}

const UTXMLMAPENTRY kDmlRows[] = {{1, "avLst"},   {2, "bodyPr"},  {3, "ext"},      {4, "gd"},
                                  {5, "ln"},      {6, "lstStyle"}, {7, "lumMod"},  {8, "off"},
                                  {9, "p"},       {10, "pPr"},     {11, "prstGeom"}, {12, "r"},
                                  {13, "rPr"},    {14, "schemeClr"}, {15, "solidFill"}, {16, "srgbClr"},
                                  {17, "t"},      {18, "xfrm"}};
const UTXMLMAPENTRY kPmlRows[] = {{1, "cNvPr"}, {2, "cNvSpPr"}, {3, "cSld"}, {4, "nvPr"},
                                  {5, "nvSpPr"}, {6, "sld"},    {7, "sp"},   {8, "spPr"},
                                  {9, "spTree"}, {10, "txBody"}};
const UTXMLMAPENTRY kVmlRows[] = {{1, "fill"}, {2, "path"}, {3, "shadow"}, {4, "shape"},
                                  {5, "shapetype"}, {6, "stroke"}, {7, "textbox"}};
const UTXMLMAPENTRY kXRows[] = {{1, "Anchor"}, {2, "AutoFill"}, {3, "ClientData"}, {4, "Column"},
                                {5, "MoveWithCells"}, {6, "Row"}, {7, "SizeWithCells"}};

// The event checksum: FNV-1a over a few words per event, so that it costs
// both readers little and the same: each string (local name, attribute
// value) gives its length and its first and last units, each run of text its
// length in units, summed over however either reader splits the run and
// folded at the next tag.
struct Checksum {
  uint64_t h = 14695981039346656037ull;
  uint64_t textUnits = 0;
  void Fold(uint64_t v) { h = (h ^ v) * 1099511628211ull; }
  template <typename Unit>
  void String(const Unit* s, size_t n) {
    Fold(n);
    if (n) Fold(static_cast<uint32_t>(s[0]) | static_cast<uint64_t>(s[n - 1]) << 32);
  }
  void Text(size_t n) { textUnits += n; }
  void Flush() {
    if (textUnits == 0) return;
    Fold(textUnits);
    textUnits = 0;
  }
};
constexpr uint32_t kStartMark = 0x10001, kAttrMark = 0x10002, kEndMark = 0x10003;

struct OursResult {
  double seconds;
  uint64_t checksum;
  bool reachedEnd;
  double peakPerByte;
};

OursResult RunOurs(const std::string& part, bool vml) {
  const double t0 = CpuSeconds();
  xmltest::MemStream ms(part);
  UTXMLREADER rd{};
  if (UTXMLInit(&rd, ms.handle()) != 0) return {};
  if (vml) {
    UTXMLAddTagMap(&rd, "urn:schemas-microsoft-com:vml", 0xd0000, 0xa0000, kVmlRows, 7);
    UTXMLAddTagMap(&rd, "urn:schemas-microsoft-com:office:excel", 0x110000, 0xe0000, kXRows, 7);
  } else {
    UTXMLAddTagMap(&rd, "http://schemas.openxmlformats.org/drawingml/2006/main", 0x90000, 0x90000,
                   kDmlRows, 18);
    UTXMLAddTagMap(&rd, "http://schemas.openxmlformats.org/presentationml/2006/main", 0x80000,
                   0x80000, kPmlRows, 10);
  }
  Checksum sum;
  uint64_t reads = 0;
  bool reachedEnd = false;
  int64_t depth = 0;
  uint64_t peak = zavxml::HeapBytes(&rd);
  char16_t buf[256];
  for (;;) {
    O12TagRecord t;
    const char16_t* local;
    uint32_t s = UTXMLReadNextTag(&rd, &t, &local);
    if (s == kFutXmlText) {
      uint32_t n;
      // White space outside the root element is no character data (expat
      // does not deliver it).
      while (UTXMLReadContent(&rd, 1, buf, 256, &n) == 0 && n)
        if (depth > 0) sum.Text(n);
    } else if (s == 0 && (t.flags & kO12TagEnd)) {
      --depth;
      sum.Flush();
      sum.Fold(kEndMark);
    } else if (s == 0) {
      ++depth;
      sum.Flush();
      sum.Fold(kStartMark);
      size_t localLen = 0;
      while (local[localLen]) ++localLen;
      sum.String(local, localLen);
      const char16_t *name, *value;
      uint32_t len;  // counts the terminating NUL
      while (UTXMLGetNextAttribute(&rd, nullptr, &name, &value, nullptr, &len) == 0) {
        sum.Fold(kAttrMark);
        sum.String(value, len ? len - 1 : 0);
      }
    } else {
      sum.Flush();
      reachedEnd = s == kFutXmlEnd;
      break;
    }
    if ((++reads & 0xFFFF) == 0) {
      uint64_t h = zavxml::HeapBytes(&rd);
      if (h > peak) peak = h;
    }
  }
  uint64_t h = zavxml::HeapBytes(&rd);
  if (h > peak) peak = h;
  UTXMLDeInit(&rd);
  double secs = CpuSeconds() - t0;
  return {secs, sum.h, reachedEnd, double(peak) / double(part.size())};
}

// The generated parts are ASCII, so expat's UTF-8 bytes fold like our UTF-16
// units.
void XMLCALL OnStart(void* u, const XML_Char* name, const XML_Char** atts) {
  auto* k = static_cast<Checksum*>(u);
  k->Flush();
  k->Fold(kStartMark);
  const char* local = strrchr(name, '|');
  local = local ? local + 1 : name;
  k->String(reinterpret_cast<const unsigned char*>(local), strlen(local));
  for (int i = 0; atts[i]; i += 2) {
    k->Fold(kAttrMark);
    k->String(reinterpret_cast<const unsigned char*>(atts[i + 1]), strlen(atts[i + 1]));
  }
}
void XMLCALL OnEnd(void* u, const XML_Char*) {
  auto* k = static_cast<Checksum*>(u);
  k->Flush();
  k->Fold(kEndMark);
}
void XMLCALL OnText(void* u, const XML_Char*, int len) { static_cast<Checksum*>(u)->Text(len); }

// Seconds; *ok when expat parsed the whole part.
double RunExpat(const std::string& part, uint64_t* sum, bool* ok) {
  const double t0 = CpuSeconds();
  XML_Parser p = XML_ParserCreateNS(nullptr, '|');
  Checksum sink;
  XML_SetUserData(p, &sink);
  XML_SetElementHandler(p, OnStart, OnEnd);
  XML_SetCharacterDataHandler(p, OnText);
  *ok = XML_Parse(p, part.data(), static_cast<int>(part.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  sink.Flush();
  double secs = CpuSeconds() - t0;
  *sum = sink.h;
  return secs;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Compare(const char* name, const std::string& part, bool vml) {
  constexpr int kRounds = 7;
  std::vector<double> ours, expat;
  double perByte = 0;
  bool agree = true;
  for (int i = 0; i < kRounds; ++i) {
    OursResult o = RunOurs(part, vml);
    ours.push_back(o.seconds);
    perByte = o.peakPerByte;
    uint64_t sum = 0;
    bool expatOk = false;
    expat.push_back(RunExpat(part, &sum, &expatOk));
    if (!o.reachedEnd || !expatOk || o.checksum != sum) {
      fprintf(stderr, "%s: round %d: ours %s the end (checksum %016llx), expat %s (%016llx)\n", name,
              i, o.reachedEnd ? "reached" : "did not reach", (unsigned long long)o.checksum,
              expatOk ? "parsed it" : "rejected it", (unsigned long long)sum);
      agree = false;
    }
  }
  const double oursMedian = Median(ours), expatMedian = Median(expat);
  printf("%s: %.1f MB, median ours %.1f ms (%.0f MB/s), expat %.1f ms (%.0f MB/s)\n", name,
         part.size() / 1048576.0, oursMedian * 1e3, part.size() / 1048576.0 / oursMedian,
         expatMedian * 1e3, part.size() / 1048576.0 / expatMedian);
  zavbench::Report(std::string("xml_same_events_as_expat_") + name, agree ? 1 : 0, ">=", 1);
  zavbench::Report(std::string("xml_throughput_vs_expat_") + name, expatMedian / oursMedian, ">=",
                   3.0);
  zavbench::Report(std::string("xml_peak_memory_per_byte_") + name, perByte, "<=", 1.5);
}

}  // namespace

int main() {
  {
    std::string dml = DrawingML();
    Compare("drawingml", dml, false);
  }
  {
    std::string vml = Vml();
    Compare("vml", vml, true);
  }
  return zavbench::Failures() ? 1 : 0;
}
