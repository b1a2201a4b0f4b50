// Attribute values lost to memory: a shape reader whose attribute value the
// XML reader cannot decode for want of memory answers that status instead
// of reading the value as absent and reporting success.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "heap.h"
#include "oa12adjust.h"
#include "shape_fixture.h"

using namespace shapetest;

namespace {

// Values longer than the reader's 16384-unit text chunk: decoding them
// allocates. Numbers keep their value behind leading zeros.
const std::string kZeros(20000, '0');
const std::string kLong(20000, 'x');

std::string Ints(std::initializer_list<int64_t> values) {
  std::string out;
  char buffer[24];
  for (int64_t v : values) {
    std::snprintf(buffer, sizeof buffer, "%lld,", static_cast<long long>(v));
    out += buffer;
  }
  return out;
}

// A text as its length and a checksum of its units.
std::string Units(const char16_t* text, uint32_t length) {
  if (!text) return "none,";
  uint64_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) sum = sum * 31 + text[i];
  return Ints({length, static_cast<int64_t>(sum & 0xFFFFFFFFFFFF)});
}

// What the shape readers of these tests fill in.
std::string Digest(const Oa12Shape& s) {
  const Oa12Xfrm& x = s.xfrm;
  std::string out = Ints({s.id, s.kind, s.flags, s.textBox, x.flips, x.rot, x.x, x.y, x.cx, x.cy,
                          x.chX, x.chY, x.chCx, x.chCy, s.softEdgeFlags, s.softEdgeRadius,
                          s.fill.kind, s.fill.flags, s.line.present, s.fontRef.flags,
                          s.fontRef.latin, s.hyperlink.mode});
  out += Units(s.name.text, s.name.length) + Units(s.description.text, s.description.length) +
         Units(s.hyperlink.target, s.hyperlink.length);
  for (int32_t i = 0; s.adjusts.block && i < s.adjusts.count; ++i) {
    const Oa12Adjust* a = OA12_LIST_AT(&s.adjusts, const Oa12Adjust, i);
    out += Ints({a->nameIndex, a->value});
  }
  for (int32_t i = 0; s.paths.block && i < s.paths.count; ++i) {
    const Oa12Path* p = OA12_LIST_AT(&s.paths, const Oa12Path, i);
    out += Ints({p->valid, p->stroke, p->fillMode, p->w, p->h, p->commands.count, p->points.count});
    for (int32_t k = 0; p->points.block && k < p->points.count; ++k) {
      const Oa12PathPoint* pt = OA12_LIST_AT(&p->points, const Oa12PathPoint, k);
      out += Ints({pt->x, pt->y});
    }
  }
  return out;
}

std::string Digest(const Oa12Media& m) {
  return Ints({m.flags, m.targetMode, m.relNumber, m.rangeStart, m.rangeLength}) +
         Units(m.target, m.targetLength);
}

void Destroy(Oa12Shape* shape) { Oa12DestroyShape(shape); }
void Destroy(Oa12Media* media) { HeapFree(GetProcessHeap(), 0, media->block); }

// Reads element name of body with read, failing each allocation the clean
// read made in turn (see dmlreader::ExpectLossReported).
template <typename Rec = Oa12Shape, typename Read>
void ExpectLossReported(const std::string& body, const char* name, Read read, int reported) {
  dmlreader::ExpectLossReported<Rec, Reader>(
      Doc(body), name, read, [](const Rec& r) { return Digest(r); },
      [](Rec* r) { Destroy(r); }, reported, {kFutNoMemory, kFutNoMemoryStack, kFutNoMemoryList});
}

// cNvPr reads its attributes in document order: a name or description it
// cannot decode must not read as the end of the attributes. Its hyperlink's
// relationship id likewise.
TEST(ShapeMemory, NonVisualValueLostIsReported) {
  ExpectLossReported("<p:cNvPr id=\"3\" name=\"" + kLong + "\" descr=\"" + kLong +
                         "\" hidden=\"1\"/>",
                     "cNvPr", Oa12ParseCNVPR, 4);
  ExpectLossReported("<p:cNvPr id=\"3\"><a:hlinkClick r:id=\"" + kLong + "\"/></p:cNvPr>", "cNvPr",
                     Oa12ParseCNVPR, 2);
  ExpectLossReported("<p:cNvSpPr txBox=\"" + kLong + "\"/>", "cNvSpPr", Oa12ParseCNVSPPR, 1);
}

TEST(ShapeMemory, GeometryValueLostIsReported) {
  ExpectLossReported("<a:prstGeom prst=\"" + kLong + "\"><a:avLst><a:gd name=\"" + kLong +
                         "\" fmla=\"val " + kZeros + "50000\"/></a:avLst></a:prstGeom>",
                     "prstGeom", Oa12ParsePRSTGEOM, 3);
  ExpectLossReported("<a:custGeom><a:pathLst><a:path w=\"" + kZeros + "100\" fill=\"" + kLong +
                         "\"><a:moveTo><a:pt x=\"" + kZeros + "5\" y=\"1\"/></a:moveTo>"
                         "<a:arcTo q=\"" + kLong + "\" wR=\"1\" hR=\"1\" stAng=\"0\" swAng=\"60000\"/>"
                         "</a:path></a:pathLst></a:custGeom>",
                     "custGeom", Oa12ParseCUSTGEOM, 6);
}

TEST(ShapeMemory, TransformAndEffectValueLostIsReported) {
  ExpectLossReported("<p:spPr><a:xfrm rot=\"" + kZeros + "5400000\" flipH=\"" + kLong +
                         "\"><a:off x=\"" + kZeros + "100\" y=\"" + kZeros + "200\"/><a:ext cx=\"" +
                         kZeros + "300\"/></a:xfrm><a:effectLst><a:softEdge rad=\"" + kZeros +
                         "63500\"/></a:effectLst></p:spPr>",
                     "spPr", Oa12ParseSPPR, 6);
}

TEST(ShapeMemory, StyleAndGraphicValueLostIsReported) {
  ExpectLossReported("<a:style><a:lnRef idx=\"" + kZeros + "1\"/><a:fillRef idx=\"" + kZeros +
                         "1\"/><a:fontRef idx=\"" + kLong + "\"/></a:style>",
                     "style", Oa12ParseSTYLE, 3);
  ExpectLossReported("<a:graphicData uri=\"" + kLong + "\"/>", "graphicData",
                     Oa12ParseGRAPHICDATA, 1);
  // Without a package only the link's number is taken.
  ExpectLossReported<Oa12Media>("<a:videoFile r:link=\"" + kZeros + "7\"/>", "videoFile",
                                Oa12ParseVIDEOFILE, 1);
}

}  // namespace
