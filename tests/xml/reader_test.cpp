// reader_test.cpp: the XML reader's tags, attributes, text and tag maps on
// small fixtures built in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canon.h"
#include "mem_stream.h"
#include "xml_internal.h"
#include "zavut_xml.h"

using xmltest::Canonicalize;
using xmltest::MemStream;

namespace {

// Goes up to the terminating NUL, so text after an embedded NUL is cut off; a null pointer gives
// an empty string. AppendEscaped also turns a line end into a visible \n, which is how the
// expected strings spell it.
std::string U8(const char16_t* s) {
  std::string out;
  size_t n = 0;
  while (s && s[n]) ++n;
  xmltest::AppendEscaped(out, s, n);
  return out;
}

// Each row is an id and a local name. The ids 3, 1, 7 differ from the row positions, so a lookup
// that answered with an index instead of the id would fail.
const UTXMLMAPENTRY kMainRows[] = {{3, "a"}, {1, "b"}, {7, "shape"}};
const UTXMLMAPENTRY kOtherRows[] = {{5, "x"}};

// The member order matters: members are initialised as declared, so the stream exists and rd is
// zeroed before UTXMLInit, run by the initialiser of init, fills rd in. With init declared ahead
// of rd, the zeroing would wipe out the initialised reader.
struct Reader {
  MemStream ms;
  UTXMLREADER rd{};
  uint32_t init;
  // The answer of UTXMLInit is kept in init rather than checked here, so a test that depends on it
  // asserts r.init == 0 itself.
  explicit Reader(const std::string& s, bool hide = false, uint32_t piece = 0)
      : ms(s, hide, piece), init(UTXMLInit(&rd, ms.handle())) {}
  // The destructor body runs before the members are destroyed, so the stream is still alive while
  // the reader lets go of it.
  ~Reader() { UTXMLDeInit(&rd); }
  // Next tag, passing over text.
  uint32_t Tag(O12TagRecord* t, std::string* local = nullptr) {
    for (;;) {
      // Reset on each pass, so a call that stores no name leaves null here and the caller gets an
      // empty string, not the name of an earlier read.
      const char16_t* l = nullptr;
      uint32_t s = UTXMLReadNextTag(&rd, t, &l);
      if (s == kFutXmlText) continue;
      // The name is stored for a failing or final status as well, so callers look at the returned
      // status first.
      if (local) *local = U8(l);
      return s;
    }
  }
  // Collects content three units at a time until a call delivers nothing. The buffer is this small
  // so that even short texts take several calls and the reader has to resume in the middle of a
  // text.
  std::string Text() {
    std::string out;
    char16_t buf[3];
    for (;;) {
      uint32_t n = 0;
      // An error ends the loop just as the end of the text does, and what was read so far is
      // returned; ContentTable is the test that tells the two apart.
      if (UTXMLReadContent(&rd, 1, buf, 3, &n) != 0 || n == 0) return out;
      xmltest::AppendEscaped(out, buf, n);
    }
  }
};

// In the expected events S is a start tag, E an end tag and T text; a name in a namespace is
// written uri|local, and attributes follow their start tag as name=value.
TEST(XmlReader, CanonicalStreamTable) {
  struct Case {
    const char* name;
    const char* xml;
    const char* events;
  } cases[] = {
      {"empty element", "<a/>", "S a\nE a\n"},
      {"declaration and mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a>x</a>", "S a\nT x\nE a\n"},
      {"default namespace", "<a xmlns='u'><b/></a>", "S u|a\nS u|b\nE u|b\nE u|a\n"},
      {"prefix scope", "<p:a xmlns:p='u'><p:b xmlns:p='v'/><p:c/></p:a>",
       "S u|a\nS v|b\nE v|b\nS u|c\nE u|c\nE u|a\n"},
      {"attributes", "<a xmlns:r='R' r:id='1' x=\"2\"/>", "S a R|id=1 x=2\nE a\n"},
      {"undeclare default", "<a xmlns='u'><b xmlns=''/></a>", "S u|a\nS b\nE b\nE u|a\n"},
      {"namespace URIs with references", "<a xmlns='u?a=1&amp;b=2'><b xmlns:p='&#x75;&#10;' p:c='1'/></a>",
       "S u?a=1&b=2|a\nS u?a=1&b=2|b u\\n|c=1\nE u?a=1&b=2|b\nE u?a=1&b=2|a\n"},
      {"xml prefix", "<a xml:space='preserve'/>",
       "S a http://www.w3.org/XML/1998/namespace|space=preserve\nE a\n"},
      {"entities", "<a v='&lt;&amp;&gt;&quot;&apos;&#65;&#x42;'>&lt;&#x1F600;&amp;</a>",
       "S a v=<&>\"'AB\nT <\xF0\x9F\x98\x80&\nE a\n"},
      {"unknown entity stays", "<a>&nbsp;&#xZZ;&</a>", "S a\nT &nbsp;&#xZZ;&\nE a\n"},
      {"attribute normalisation", "<a v='x\ty\r\nz\n&#10;'/>", "S a v=x y z \\n\nE a\n"},
      {"text line ends", "<a>1\r\n2\r3</a>", "S a\nT 1\\n2\\n3\nE a\n"},
      {"cdata and comments", "<a>x<!-- c -->y<![CDATA[<&]]>z<?pi?></a>", "S a\nT xy<&z\nE a\n"},
      {"doctype skipped", "<!DOCTYPE a [<!ENTITY e 'boom'> <!-- ]> -->]><a>&e;</a>",
       "S a\nT &e;\nE a\n"},
      {"whitespace text dropped", "<a>\n  <b/>\n</a>", "S a\nS b\nE b\nE a\n"},
      {"invalid bytes", "<a>\xFF\xC3</a>", "S a\nT \xEF\xBF\xBD\xEF\xBF\xBD\nE a\n"},
      {"literal lt", "<a>1 < 2</a>", "S a\nT 1 < 2\nE a\n"},
      {"unquoted and bare attributes", "<a v=1 w>", "S a v=1 w=\n"},
      {"utf16le", std::string("\xFF\xFE<\0a\0/\0>\0", 10).c_str(), ""},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "utf16le") continue;  // below, needs embedded NULs
    auto r = Canonicalize(c.xml);
    EXPECT_EQ(r.events, c.events) << c.name;
    // Malformed rows must reach the normal end too. The row with unquoted and bare attributes
    // leaves its element open, so its events have no E line, yet the status is still kFutXmlEnd.
    EXPECT_EQ(r.status, kFutXmlEnd) << c.name;
  }
  // The explicit length keeps the embedded NULs: 2 bytes of byte order mark and 8 units of 2 bytes
  // make 18. The unit 00E9 comes out as the UTF-8 bytes C3 A9.
  std::string le("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18);
  EXPECT_EQ(Canonicalize(le).events, "S a\nT \xC3\xA9\nE a\n");
  // Big-endian, 2 + 9 * 2 = 20 bytes. The surrogates D83D DE00 combine to 0x10000 + 0x3D * 0x400 +
  // 0x200 = 1F600, which is F0 9F 98 80 in UTF-8.
  std::string be("\xFE\xFF\0<\0a\0>\xD8\x3D\xDE\x00\0<\0/\0a\0>", 20);
  EXPECT_EQ(Canonicalize(be).events, "S a\nT \xF0\x9F\x98\x80\nE a\n");
  // Without a byte order mark the encoding named in the declaration decides. A lone E9 is invalid
  // UTF-8 and would otherwise turn into a replacement character, as in the "invalid bytes" row.
  EXPECT_EQ(Canonicalize("<?xml version='1.0' encoding='ISO-8859-1'?><a v='\xE9'/>").events,
            "S a v=\xC3\xA9\nE a\n");
  // Byte 80 tells windows-1252 from ISO-8859-1: here it is the euro sign U+20AC, there a control
  // character.
  EXPECT_EQ(Canonicalize("<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>").events,
            "S a\nT \xE2\x82\xAC\nE a\n");
}

TEST(XmlReader, TagMapsGiveGroupIdAndIdentity) {
  Reader r("<m:a xmlns:m='urn:main' xmlns:o='urn:other'><m:b/><o:x/><m:zz/><u:q xmlns:u='urn:u'/></m:a>");
  ASSERT_EQ(r.init, 0u);
  ASSERT_EQ(UTXMLAddTagMap(&r.rd, "urn:main", 0x90000, 0x90000, kMainRows, 3), 0u);
  // The two numbers are the identity and then the group. They differ for this map, so a mix-up of
  // the two shows; in the main map they are equal.
  ASSERT_EQ(UTXMLAddTagMap(&r.rd, "urn:other", 0xd0000, 0xa0000, kOtherRows, 1), 0u);
  // One entry per tag in document order, with the end tag of an empty element as an entry of its
  // own. A mapped namespace without a row for the name (zz) keeps identity and group but has id 0;
  // a namespace without a map (q) gives 0 for all three.
  struct Want {
    uint32_t identity, id, flags, group;
    const char* local;
  } want[] = {
      {0x90000, 3, 0, 0x90000, "a"},      {0x90000, 1, 0, 0x90000, "b"},
      {0x90000, 1, kO12TagEnd, 0x90000, "b"}, {0xd0000, 5, 0, 0xa0000, "x"},
      {0xd0000, 5, kO12TagEnd, 0xa0000, "x"}, {0x90000, 0, 0, 0x90000, "zz"},
      {0x90000, 0, kO12TagEnd, 0x90000, "zz"}, {0, 0, 0, 0, "q"},
      {0, 0, kO12TagEnd, 0, "q"},         {0x90000, 3, kO12TagEnd, 0x90000, "a"},
  };
  for (const Want& w : want) {
    O12TagRecord t;
    std::string local;
    ASSERT_EQ(r.Tag(&t, &local), 0u) << w.local;
    EXPECT_EQ(t.identity, w.identity) << w.local;
    EXPECT_EQ(t.id, w.id) << w.local;
    EXPECT_EQ(t.flags, w.flags) << w.local;
    EXPECT_EQ(t.group, w.group) << w.local;
    EXPECT_EQ(local, w.local);
  }
  O12TagRecord t;
  EXPECT_EQ(r.Tag(&t), kFutXmlEnd);
  // Reading on past the end is allowed and gives the same answer again.
  EXPECT_EQ(r.Tag(&t), kFutXmlEnd);
}

// A namespace declared with references matches the tag map of the URI it
// means, and only that one.
TEST(XmlReader, TagMapsMatchDecodedUris) {
  // The references decode to urn:main?x=1&y for m and urn:other for o (&#111; is the letter o).
  // The URI of n decodes to urn:main?x=1&, which lies between two registered URIs: one character
  // longer than urn:main?x=1 and one shorter than urn:main?x=1&y. It must match neither, so a
  // comparison by prefix would fail here.
  Reader r("<m:a xmlns:m='urn:main&#x3F;x=1&amp;y' xmlns:o='urn:&#111;ther'><o:x/>"
           "<n:b xmlns:n='urn:main?x=1&amp;'/></m:a>");
  ASSERT_EQ(r.init, 0u);
  ASSERT_EQ(UTXMLAddTagMap(&r.rd, "urn:main?x=1&y", 0x90000, 0x90000, kMainRows, 3), 0u);
  ASSERT_EQ(UTXMLAddTagMap(&r.rd, "urn:other", 0xd0000, 0xa0000, kOtherRows, 1), 0u);
  ASSERT_EQ(UTXMLAddTagMap(&r.rd, "urn:main?x=1", 0x50000, 0x50000, kMainRows, 3), 0u);
  // Flags are left out, so the start and end tags of o:x and n:b appear as two equal entries.
  struct Want {
    uint32_t identity, id, group;
    const char* local;
  } want[] = {{0x90000, 3, 0x90000, "a"}, {0xd0000, 5, 0xa0000, "x"}, {0xd0000, 5, 0xa0000, "x"},
              {0, 0, 0, "b"},             {0, 0, 0, "b"},             {0x90000, 3, 0x90000, "a"}};
  for (const Want& w : want) {
    O12TagRecord t;
    std::string local;
    ASSERT_EQ(r.Tag(&t, &local), 0u) << w.local;
    EXPECT_EQ(local, w.local);
    EXPECT_EQ(t.identity, w.identity) << w.local;
    EXPECT_EQ(t.id, w.id) << w.local;
    EXPECT_EQ(t.group, w.group) << w.local;
  }
}

TEST(XmlReader, AttributesByGroupAndInOrder) {
  Reader r("<m:a xmlns:m='urn:main' xmlns:o='urn:other' w='1' o:w='2' o:v='3' m:z='&amp;'/>");
  UTXMLAddTagMap(&r.rd, "urn:main", 0x90000, 0x90000, kMainRows, 3);
  UTXMLAddTagMap(&r.rd, "urn:other", 0xd0000, 0xa0000, kOtherRows, 1);
  O12TagRecord t;
  ASSERT_EQ(r.Tag(&t), 0u);
  const char16_t* v = nullptr;
  uint32_t len = 0;
  ASSERT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, "w", &v, &len), 0u);  // unprefixed: element's group
  EXPECT_EQ(U8(v), "1");
  // The length counts the terminating NUL: "1" has length 2.
  EXPECT_EQ(len, 2u);
  ASSERT_EQ(UTXMLGetAttribute(&r.rd, 0xa0000, "w", &v, &len), 0u);
  EXPECT_EQ(U8(v), "2");
  // Kept across the next lookup to show that decoding another value does not move or overwrite
  // this one.
  const char16_t* first = v;
  ASSERT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, "z", &v, &len), 0u);
  EXPECT_EQ(U8(v), "&");
  EXPECT_EQ(U8(first), "2") << "earlier values stay valid until the next read";
  // The element has a v, but in the group of o (0xa0000), so asking for it in the main group finds
  // nothing.
  EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, "v", &v, &len), kFutNotFound);
  // Namespace declarations are not attributes unless the mode word asks for them; see
  // NamespaceDeclarationsInModeWord.
  EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0, "xmlns", &v, &len), kFutNotFound);
  UTXMLSetOptions(&r.rd, kUTXMLOptionAnyNamespaceAttrs);
  // With this option the group is not compared: 0x12345 belongs to no registered map, and o:v is
  // still found by its local name.
  EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0x12345, "v", &v, &len), 0u);
  EXPECT_EQ(U8(v), "3");
  EXPECT_EQ(reinterpret_cast<uint32_t*>(&r.rd)[3], kUTXMLOptionAnyNamespaceAttrs)
      << "option word at byte offset 12";
  UTXMLSetOptions(&r.rd, 0);

  struct Want {
    uint32_t group, word;
    const char* name;
    const char* value;
    const char* prefix;
  } want[] = {{0x90000, 0x90000, "w", "1", ""},
              {0xa0000, 0xd0000, "w", "2", "o"},
              {0xa0000, 0xd0000, "v", "3", "o"},
              {0x90000, 0x90000, "z", "&", "m"}};
  // The lookups by name above have not moved the enumeration, which starts at the first attribute.
  // Here word is the identity of the attribute's map, so o:w gives group 0xa0000 and word 0xd0000,
  // while the unprefixed w takes both from the element.
  for (const Want& w : want) {
    // Preset to 9, a value no row expects, so an output the reader failed to write would show up.
    uint32_t g = 9, word = 9, l = 0;
    const char16_t* n;
    ASSERT_EQ(UTXMLGetNextAttribute(&r.rd, &g, &n, &v, &word, &l), 0u);
    EXPECT_EQ(g, w.group) << w.name;
    EXPECT_EQ(word, w.word) << w.name;
    EXPECT_EQ(U8(n), w.name);
    EXPECT_EQ(U8(v), w.value);
    EXPECT_EQ(U8(UTXMLGetAttributePrefix(&r.rd)), w.prefix);
  }
  // kFutXmlTag is the answer when the attributes are used up. The element's prefix can still be
  // read afterwards.
  EXPECT_EQ(UTXMLGetNextAttribute(&r.rd, nullptr, nullptr, nullptr, nullptr, nullptr), kFutXmlTag);
  EXPECT_EQ(U8(UTXMLGetElementPrefix(&r.rd)), "m");
  // The end tag of the empty element has no attributes.
  ASSERT_EQ(r.Tag(&t), 0u);
  EXPECT_EQ(t.flags, kO12TagEnd);
  EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, "w", &v, &len), kFutNotFound);
  EXPECT_EQ(UTXMLGetNextAttribute(&r.rd, nullptr, nullptr, nullptr, nullptr, nullptr), kFutXmlTag);
}

TEST(XmlReader, NamespaceDeclarationsInModeWord) {
  Reader r("<x:a xmlns:x='urn:x' xmlns='urn:d' k='v'/>");
  // Set before the tag is read, so that the declarations of the very first element are listed.
  UTXMLSetMode(&r.rd, kUTXMLModeNamespaceDecls);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(&r.rd)[2], 8192u) << "mode word at byte offset 8";
  O12TagRecord t;
  ASSERT_EQ(r.Tag(&t), 0u);
  const char16_t *n, *v;
  std::vector<std::string> got;
  // The prefix belongs to the attribute returned last, so it has to be fetched before the next
  // call moves on.
  while (UTXMLGetNextAttribute(&r.rd, nullptr, &n, &v, nullptr, nullptr) == 0)
    got.push_back(U8(UTXMLGetAttributePrefix(&r.rd)) + ":" + U8(n) + "=" + U8(v));
  // A declaration has the prefix xmlns and the declared prefix as its name. For the default
  // namespace that name is empty, which gives "xmlns:=urn:d"; the plain attribute k has an empty
  // prefix instead.
  EXPECT_EQ(got, (std::vector<std::string>{"xmlns:x=urn:x", "xmlns:=urn:d", ":k=v"}));
}

TEST(XmlReader, ContentInChunksNeverConsumesTheEndTag) {
  Reader r("<a><t>hello &amp; <![CDATA[wor]]>ld\xF0\x9F\x98\x80!</t><t/><t></t>tail<b/></a>");
  O12TagRecord t;
  ASSERT_EQ(r.Tag(&t), 0u);  // a
  ASSERT_EQ(r.Tag(&t), 0u);  // t
  // Standing on the start tag: the text after it, 3 units at a time (the
  // character outside the basic plane is split across two calls).
  EXPECT_EQ(r.Text(), "hello & world\xF0\x9F\x98\x80!");
  // Reading the content to its end has left the end tag in place, so it is the next tag reported.
  ASSERT_EQ(r.Tag(&t), 0u);
  EXPECT_EQ(t.flags, kO12TagEnd);
  ASSERT_EQ(r.Tag(&t), 0u);  // <t/>
  // An empty element has no content, and asking for it must not use up the end tag the reader
  // still owes.
  EXPECT_EQ(r.Text(), "");
  ASSERT_EQ(r.Tag(&t), 0u);
  EXPECT_EQ(t.flags, kO12TagEnd);
  ASSERT_EQ(r.Tag(&t), 0u);  // <t>
  EXPECT_EQ(r.Text(), "");
  ASSERT_EQ(r.Tag(&t), 0u);
  EXPECT_EQ(t.flags, kO12TagEnd);
  // Text reported as 101, read partly, the rest passed over by the next read.
  const char16_t* l;
  // Calls the reader directly because Tag() would pass over the text that is wanted here.
  ASSERT_EQ(UTXMLReadNextTag(&r.rd, &t, &l), kFutXmlText);
  char16_t buf[2];
  uint32_t n = 0;
  // Takes "ta" out of "tail"; the next tag read has to drop "il" and go on to <b/>.
  ASSERT_EQ(UTXMLReadContent(&r.rd, 0, buf, 2, &n), 0u);
  EXPECT_EQ(n, 2u);
  std::string local;
  ASSERT_EQ(r.Tag(&t, &local), 0u);
  EXPECT_EQ(local, "b");
  // A first argument of 2 and a capacity of 0 are both refused, even with the other arguments
  // valid.
  EXPECT_EQ(UTXMLReadContent(&r.rd, 2, buf, 2, &n), kFutBadArgument);
  EXPECT_EQ(UTXMLReadContent(&r.rd, 0, buf, 0, &n), kFutBadArgument);
}

// Content reads, in chunks of the given capacity: the text delivered by the
// calls that answered 0, and the answer that ended them. A call that meets
// an error delivers no text, and so do the calls after it.
TEST(XmlReader, ContentTable) {
  struct Case {
    const char* name;
    const char* xml;
    uint32_t capacity;
    const char* text;
    uint32_t status;
  } cases[] = {
      {"comment, CDATA and PI inside text", "<a>x<!--c--><![CDATA[<y>]]>z<?p?>!</a>", 64, "x<y>z!", 0},
      {"the same in chunks of 2", "<a>x<!--c--><![CDATA[<y>]]>z<?p?>!</a>", 2, "x<y>z!", 0},
      {"cut-off CDATA", "<a>x<![CDATA[abc", 64, "", kUTXMLErrSyntax},
      {"cut-off comment", "<a>x<!-- c", 64, "", kUTXMLErrSyntax},
      {"cut-off processing instruction", "<a>x<?pi", 64, "", kUTXMLErrSyntax},
      // Chunks answered before the error stay delivered; the one that meets
      // it delivers nothing.
      {"cut-off CDATA in chunks", "<a>xyz<![CDATA[abcdef", 2, "xyzabcde", kUTXMLErrSyntax},
      {"cut-off comment in chunks", "<a>xyz<!-- c", 2, "xy", kUTXMLErrSyntax},
  };
  // Traced for the cut-off CDATA in chunks of 2: the calls deliver "xy", "za", "bc" and "de"; the
  // fifth has "f" but meets the end of the input, so it fails and "f" is lost, leaving "xyzabcde".
  // With capacity 64 the first call already meets the error, so the text is empty.
  for (const Case& c : cases) {
    Reader r(c.xml);
    ASSERT_EQ(r.init, 0u) << c.name;
    O12TagRecord t;
    ASSERT_EQ(r.Tag(&t), 0u) << c.name;
    std::string text;
    std::vector<char16_t> buf(c.capacity);
    uint32_t s = 0;
    // The bound turns a reader that keeps delivering text into a failed comparison instead of a
    // test that hangs.
    for (int i = 0; i < 100; ++i) {
      // Preset so that the checks for 0 prove the call wrote the count, even when it failed.
      uint32_t n = 99;
      s = UTXMLReadContent(&r.rd, 0, buf.data(), c.capacity, &n);
      if (s != 0) {
        EXPECT_EQ(n, 0u) << c.name << ": an error delivers no text";
        break;
      }
      if (n == 0) break;
      xmltest::AppendEscaped(text, buf.data(), n);
    }
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(s, c.status) << c.name;
    if (c.status) {
      uint32_t n = 99;
      // The error is sticky: a repeated call gives the same status and does not resume behind the
      // damaged part.
      EXPECT_EQ(UTXMLReadContent(&r.rd, 0, buf.data(), c.capacity, &n), c.status) << c.name;
      EXPECT_EQ(n, 0u) << c.name;
    }
  }
}

TEST(XmlReader, StrayBrInVmlTextBoxChangesNothingElse) {
  // A spreadsheet comment's text box: <br> without end tags inside font
  // and div, then more shapes; every shape must keep its namespaces.
  std::string xml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";
  // Each shape leaves four br elements open, three inside font and one after the div. The end tags
  // of font and v:textbox have to close them implicitly, or the scopes of the following shapes
  // would be off.
  for (int i = 0; i < 3; ++i) {
    xml += "<v:shape id=\"s" + std::to_string(i) +
           "\" o:spid=\"p\"><v:textbox><div style='text-align:left'><font face=\"Tahoma\">"
           "<b>A:</b><br>line<br><br></font></div><br></v:textbox>"
           "<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row></x:ClientData></v:shape>";
  }
  xml += "</xml>";
  Reader r(xml);
  const UTXMLMAPENTRY vRows[] = {{1, "shape"}, {2, "textbox"}};
  const UTXMLMAPENTRY xRows[] = {{10, "ClientData"}, {11, "Row"}};
  UTXMLAddTagMap(&r.rd, "urn:schemas-microsoft-com:vml", 0xd0000, 0xa0000, vRows, 2);
  UTXMLAddTagMap(&r.rd, "urn:schemas-microsoft-com:office:excel", 0x110000, 0xe0000, xRows, 2);
  // A map without rows still gives its namespace a group, which is all the lookup of o:spid by
  // group 0xc0000 needs.
  UTXMLAddTagMap(&r.rd, "urn:schemas-microsoft-com:office:office", 0xf0000, 0xc0000, nullptr, 0);
  int shapes = 0, shapeEnds = 0, rows = 0, clientEnds = 0, depthAtEnd = 0;
  O12TagRecord t;
  std::string local;
  while (r.Tag(&t, &local) == 0) {
    bool end = t.flags & kO12TagEnd;
    if (t.group == 0xa0000 && t.id == 1 && !end) {
      ++shapes;
      const char16_t* v;
      uint32_t len;
      // Repeated for every shape, so the prefix o must still resolve after the unclosed elements
      // of the shapes before.
      EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0xc0000, "spid", &v, &len), 0u);
    }
    if (t.group == 0xa0000 && t.id == 1 && end) ++shapeEnds;
    if (t.group == 0xe0000 && t.id == 11 && !end) ++rows;
    if (t.group == 0xe0000 && t.id == 10 && end) ++clientEnds;
    // A flag rather than a depth: it becomes 1 once the root's end tag is reported under its own
    // name.
    if (local == "xml" && end) depthAtEnd = 1;
  }
  EXPECT_EQ(shapes, 3);
  EXPECT_EQ(shapeEnds, 3);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(clientEnds, 3);
  EXPECT_EQ(depthAtEnd, 1);
}

TEST(XmlReader, ReadsUnsizedAndPiecewiseStreams) {
  std::string xml = "<a>";
  // 20000 elements make the part far larger than the 1000 given as the piece size, so tags are
  // bound to fall across piece borders.
  for (int i = 0; i < 20000; ++i) xml += "<b i='" + std::to_string(i) + "'/>";
  xml += "</a>";
  std::string want = Canonicalize(xml).events;
  for (bool hide : {false, true}) {
    Reader r(xml, hide, 1000);
    ASSERT_EQ(r.init, 0u);
    int n = 0;
    O12TagRecord t;
    while (r.Tag(&t) == 0) ++n;
    // 20000 empty elements give a start and an end each, and the root adds two: 40002.
    EXPECT_EQ(n, 40002) << hide;
  }
}

TEST(XmlReader, NullArgumentsAndZeroRecord) {
  // Zeroed but not initialised: reading or adding a map is answered with kFutNullArgument, while
  // UTXMLDeInit accepts the record and succeeds.
  UTXMLREADER rd{};
  O12TagRecord t;
  EXPECT_EQ(UTXMLInit(nullptr, nullptr), kFutNullArgument);
  EXPECT_EQ(UTXMLInit(&rd, nullptr), kFutNullArgument);
  EXPECT_EQ(UTXMLReadNextTag(&rd, &t, nullptr), kFutNullArgument);
  EXPECT_EQ(UTXMLDeInit(&rd), 0u);
  EXPECT_EQ(UTXMLAddTagMap(&rd, "u", 1, 1, kMainRows, 3), kFutNullArgument);
  // An empty stream is not an error: initialising succeeds and the first read reports the end. The
  // same record is used again after the UTXMLDeInit above.
  MemStream ms(std::string(""));
  ASSERT_EQ(UTXMLInit(&rd, ms.handle()), 0u);
  EXPECT_EQ(UTXMLReadNextTag(&rd, &t, nullptr), kFutXmlEnd);
  EXPECT_EQ(UTXMLDeInit(&rd), 0u);
}

}  // namespace
