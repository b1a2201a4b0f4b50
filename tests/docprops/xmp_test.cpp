// XMP packets: paths, declarations, attributes and text reach the host as
// named properties.
#include <gtest/gtest.h>

#include <string>

#include "docprops.h"
#include "host_check.h"
#include "recording_host.h"
#include "zavut_io.h"

namespace {

// The outcome of one packet. The trace is copied out of the host, so it can be searched or printed
// on its own.
struct XmpRun {
  uint32_t status;
  std::string trace;
};

// Sends one packet through the library and checks after each run, failed ones included, that the
// host's begin and end calls match. It uses EXPECT for the open because an ASSERT cannot be used
// in a function that returns a value.
XmpRun RunXmp(const std::string& packet, zavhost::RecordingHost& host) {
  HIOFILE mem = nullptr;
  EXPECT_EQ(IOOpenMemory(&mem, packet.data(), packet.size(), 0) & 0xFFFF, 0u);
  uint32_t s = XMPSPutDocPropsImp(mem, host.table(), host.context1(), host.context2());
  mem->Close(mem);
  EXPECT_PAIRS_CLOSED(host);
  return {s, host.Trace()};
}

// Opens the packet, the xmpmeta and the RDF element and binds rdf, ex, dc and xmp, so a test body
// can use those prefixes undeclared. The three bytes in begin are the UTF-8 form of U+FEFF.
const char kHead[] =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
    "   xmlns:ex=\"urn:example\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "   xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
const char kTail[] = " </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";

std::string Packet(const std::string& body) { return kHead + body + kTail; }

// The names committed for properties, in order: each name object's pieces
// joined.
std::vector<std::string> Names(const zavhost::RecordingHost& host) {
  // Walks the trace with one flag: the begin of a name object starts a new entry, and commits add
  // to it until the matching end. Commits outside a name object carry other text and are passed
  // over. A name object without any commit leaves an empty entry.
  std::vector<std::string> names;
  bool inName = false;
  for (const auto& l : host.lines()) {
    if (l.find("HostBeginObject code=0x201C0000") != std::string::npos) {
      inName = true;
      names.emplace_back();
    } else if (l.find("HostEndObject code=0x201C0000") != std::string::npos) {
      inName = false;
    } else if (inName && l.find("HostCommitCharBuffer") != std::string::npos) {
      auto q = l.find("text=\"");
      // q + 6 skips text=" itself, and the last quote on the line ends the piece, so quotes inside
      // the text do not cut it short.
      if (q != std::string::npos) names.back() += l.substr(q + 6, l.rfind('"') - q - 6);
    }
  }
  return names;
}

TEST(Xmp, GoldenTraceOfATypicalPacket) {
  zavhost::RecordingHost host;
  // dc and xmp are declared again on the description although the head already binds them. The
  // title has a raw tab, and C2 A0 is the UTF-8 form of the no-break space.
  auto r = RunXmp(Packet("  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                         "      xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Tool 1\">\n"
                         "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">My\tTitle\xC2\xA0!</rdf:li>"
                         "</rdf:Alt></dc:title>\n"
                         "  </rdf:Description>\n"),
                  host);
  EXPECT_EQ(r.status, 0u);
  EXPECT_GOLDEN(r.trace, "tests/docprops/golden/xmp_packet.trace",
                "An XMP packet: declarations of x, rdf, dc and xmp as property 233 (prefix=URI),\n"
                "the attribute xmp:CreatorTool as a named property, rdf:about (empty) passed\n"
                "over, and the text of dc:title,rdf:Alt,rdf:li with its tab (special 1) and\n"
                "no-break space (special 6); xml:lang is an attribute of the li element.");
}

// One row of PathTable: the body placed between head and tail, and the full list of property names
// expected from it, in order.
struct NameCase {
  const char* what;
  std::string body;
  std::vector<std::string> names;
};

TEST(Xmp, PathTable) {
  // rdf:Description never appears in a path. In the nested case the inner one adds nothing, and
  // when it closes the path is back at rdf:li, so the second li gives ex:list,rdf:Seq,rdf:li. An
  // attribute hangs on the path of its element's parent: ex:c on ex:b inside ex:a gives ex:a,ex:c,
  // without ex:b.
  const NameCase cases[] = {
      {"element text gets the joined path",
       "<rdf:Description><dc:title><rdf:Alt><rdf:li>My Title</rdf:li></rdf:Alt></dc:title>"
       "</rdf:Description>",
       {"dc:title,rdf:Alt,rdf:li"}},
      {"attribute on a description has no path",
       "<rdf:Description xmp:CreatorTool=\"T\"/>", {"xmp:CreatorTool"}},
      {"blank text between elements sends nothing",
       "<rdf:Description>\n   \n<dc:a>v</dc:a>\n</rdf:Description>", {"dc:a"}},
      {"siblings each get their own path",
       "<rdf:Description><dc:a>1</dc:a><dc:b>2</dc:b></rdf:Description>", {"dc:a", "dc:b"}},
      {"a nested description removes only what it added",
       "<rdf:Description><ex:list><rdf:Seq><rdf:li><rdf:Description><ex:v>1</ex:v>"
       "</rdf:Description></rdf:li><rdf:li>2</rdf:li></rdf:Seq></ex:list></rdf:Description>",
       {"ex:list,rdf:Seq,rdf:li,ex:v", "ex:list,rdf:Seq,rdf:li"}},
      {"attribute of an element inside the path",
       "<rdf:Description><ex:a><ex:b ex:c=\"v\"/></ex:a></rdf:Description>", {"ex:a,ex:c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zavhost::RecordingHost host;
    auto r = RunXmp(Packet(c.body), host);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(Names(host), c.names) << r.trace;
  }
}

TEST(Xmp, SymbolCharactersGoAloneWithTheirCharset) {
  zavhost::RecordingHost host;
  // EF 82 A7 is the UTF-8 form of U+F0A7, in the private use area. The literal is split before b
  // because the hex escape would otherwise take the b as another digit.
  auto r = RunXmp(Packet("<rdf:Description><dc:s>a\xEF\x82\xA7" "b</dc:s></rdf:Description>"), host);
  EXPECT_EQ(r.status, 0u);
  EXPECT_NE(r.trace.find("HostSetCharset charset=0x201B0100"), std::string::npos) << r.trace;
  EXPECT_NE(r.trace.find("charset=0x201B0100"), std::string::npos);
}

TEST(Xmp, NamespaceDeclarationIsProperty233) {
  zavhost::RecordingHost host;
  auto r = RunXmp(Packet("<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\"/>"), host);
  EXPECT_EQ(r.status, 0u);
  EXPECT_NE(r.trace.find("dc=http://purl.org/dc/elements/1.1/"), std::string::npos) << r.trace;
}

TEST(Xmp, HostileInputIsBounded) {
  // Deep nesting, long names and a huge text: statuses, no overrun, paths
  // never past their 256 units.
  std::string deep;
  // The 5000 elements are opened and never closed, so the packet is not well formed. Joined, their
  // names would run far past the path limit; what counts is that each name the host was given
  // stays below 256 units.
  for (int i = 0; i < 5000; ++i) deep += "<ex:n" + std::to_string(i) + ">";
  deep += "t";
  std::string body = "<rdf:Description>" + deep + "</rdf:Description>";
  zavhost::RecordingHost host;
  HIOFILE mem = nullptr;
  std::string p = Packet(body);
  ASSERT_EQ(IOOpenMemory(&mem, p.data(), p.size(), 0) & 0xFFFF, 0u);
  XMPSPutDocPropsImp(mem, host.table(), host.context1(), host.context2());
  mem->Close(mem);
  for (const auto& n : Names(host)) EXPECT_LT(n.size(), 256u);

  zavhost::RecordingHost host2;
  // An element name longer than the path can hold. The element and its text are passed over
  // without failing the call, and the sibling after it gets its usual path, so nothing of the long
  // name stays behind.
  std::string longName(300, 'q');
  auto r2 = RunXmp(Packet("<rdf:Description><ex:" + longName + ">v</ex:" + longName +
                          "><dc:x>w</dc:x></rdf:Description>"),
                   host2);
  EXPECT_EQ(r2.status, 0u);
  EXPECT_EQ(Names(host2), std::vector<std::string>{"dc:x"});

  zavhost::RecordingHost host3;
  // Two million units in one text node must pass with status 0 and, through RunXmp, with the
  // host's calls still paired.
  auto r3 = RunXmp(Packet("<rdf:Description><dc:x>" + std::string(2'000'000, 'z') +
                          "</dc:x></rdf:Description>"),
                   host3);
  EXPECT_EQ(r3.status, 0u);
}

TEST(Xmp, NotXmlAndEmptyInput) {
  zavhost::RecordingHost host;
  // The empty packet opens as a memory file, since RunXmp expects that to succeed; the error has
  // to come from reading it.
  auto r = RunXmp("", host);
  EXPECT_NE(r.status, 0u);
  zavhost::RecordingHost host2;
  // Well-formed XML is not enough: without the packet's own root the call must answer a status
  // other than 0.
  auto r2 = RunXmp("<a><b>no packet root</b></a>", host2);
  EXPECT_NE(r2.status, 0u);
}

}  // namespace
