// The value tables of the layout definition and its constraints, rules and
// shapes, and the conversions of their numbers.

#include "diagrams/layout_tables.h"

#include <math.h>

// The tables map the words of the layout definition to the ids stored in the records. Rows are in
// code-unit order of the names, capitals before small letters, and not in id order; keep that
// order when adding a row. The row constant has to grow with the table, as a constant larger than
// the list would leave rows without a name at the end.
const UTXMLMAPENTRY kOa12DgmAlgorithms[kOa12DgmAlgorithmRows] = {
    {1, "composite"},
    {2, "conn"},
    {3, "cycle"},
    {4, "hierChild"},
    {5, "hierRoot"},
    {6, "lin"},
    {7, "pyra"},
    {8, "snake"},
    {9, "sp"},
    {10, "tx"},
};

// Ids run from 278 to 332 without a gap, so 0 is free to mean an unknown param. "bkPtFixedVal"
// stands before "bkpt" because of its capital P.
const UTXMLMAPENTRY kOa12DgmParams[kOa12DgmParamRows] = {
    {278, "alignTx"},
    {279, "ar"},
    {280, "autoTxRot"},
    {281, "begPts"},
    {282, "begSty"},
    {283, "bendPt"},
    {284, "bkPtFixedVal"},
    {285, "bkpt"},
    {286, "chAlign"},
    {287, "chDir"},
    {288, "connRout"},
    {289, "contDir"},
    {290, "ctrShpMap"},
    {291, "dim"},
    {292, "dstNode"},
    {293, "endPts"},
    {294, "endSty"},
    {295, "fallback"},
    {296, "flowDir"},
    {297, "grDir"},
    {298, "hierAlign"},
    {299, "horzAlign"},
    {300, "linDir"},
    {301, "lnSpAfChP"},
    {302, "lnSpAfParP"},
    {303, "lnSpCh"},
    {304, "lnSpPar"},
    {305, "nodeHorzAlign"},
    {306, "nodeVertAlign"},
    {307, "off"},
    {308, "parTxLTRAlign"},
    {309, "parTxRTLAlign"},
    {310, "pyraAcctBkgdNode"},
    {311, "pyraAcctPos"},
    {312, "pyraAcctTxMar"},
    {313, "pyraAcctTxNode"},
    {314, "pyraLvlNode"},
    {315, "rotPath"},
    {316, "rtShortDist"},
    {317, "secChAlign"},
    {318, "secLinDir"},
    {319, "shpTxLTRAlignCh"},
    {320, "shpTxRTLAlignCh"},
    {321, "spanAng"},
    {322, "srcNode"},
    {323, "stAng"},
    {324, "stBulletLvl"},
    {325, "stElem"},
    {326, "txAnchorHorz"},
    {327, "txAnchorHorzCh"},
    {328, "txAnchorVert"},
    {329, "txAnchorVertCh"},
    {330, "txBlDir"},
    {331, "txDir"},
    {332, "vertAlign"},
};

// "none" has id 0, the same as a word that is not found, so the two cannot be told apart
// afterwards.
const UTXMLMAPENTRY kOa12DgmAxes[kOa12DgmAxisRows] = {
    {1, "ancst"},
    {2, "ancstOrSelf"},
    {3, "ch"},
    {4, "des"},
    {5, "desOrSelf"},
    {6, "follow"},
    {7, "followSib"},
    {0, "none"},
    {8, "par"},
    {9, "preced"},
    {10, "precedSib"},
    {11, "root"},
    {12, "self"},
};

// Ids start at 2; neither 0 nor 1 has a word here.
const UTXMLMAPENTRY kOa12DgmPointTypes[kOa12DgmPointTypeRows] = {
    {2, "all"},
    {3, "asst"},
    {4, "doc"},
    {5, "node"},
    {6, "nonAsst"},
    {7, "nonNorm"},
    {8, "norm"},
    {9, "parTrans"},
    {10, "pres"},
    {11, "sibTrans"},
};

// ConditionValue switches on these ids to decide how a condition's val is read.
const UTXMLMAPENTRY kOa12DgmFunctions[kOa12DgmFunctionRows] = {
    {1, "cnt"},
    {2, "depth"},
    {3, "maxDepth"},
    {4, "pos"},
    {5, "posEven"},
    {6, "posOdd"},
    {7, "revPos"},
    {8, "var"},
};

// Consulted for a condition's val only when the function is var. As with the axes, "none" shares 0
// with unknown words.
const UTXMLMAPENTRY kOa12DgmFunctionArgs[kOa12DgmFunctionArgRows] = {
    {1, "animLvl"},
    {2, "animOne"},
    {3, "bulEnabled"},
    {4, "chMax"},
    {5, "chPref"},
    {6, "dir"},
    {7, "hierBranch"},
    {0, "none"},
    {8, "orgChart"},
    {9, "resizeHandles"},
};

// "neq" has id 2 but comes last, since the rows follow the names.
const UTXMLMAPENTRY kOa12DgmOperators[kOa12DgmOperatorRows] = {
    {1, "equ"},
    {3, "gt"},
    {4, "gte"},
    {5, "lt"},
    {6, "lte"},
    {2, "neq"},
};

// 0 is a real value here, "init", so callers pass std (4) as the fallback for unknown words.
const UTXMLMAPENTRY kOa12DgmHierBranches[kOa12DgmHierBranchRows] = {
    {1, "hang"},
    {0, "init"},
    {2, "l"},
    {3, "r"},
    {4, "std"},
};

// Used for both type and refType of constraints, and for the type of rules. The ids do not follow
// the rows: bMarg is 6 and bOff 7 although begMarg, with 3, comes after them, and userA to userZ
// (38 to 63) stand before w (35).
const UTXMLMAPENTRY kOa12DgmConstraintTypes[kOa12DgmConstraintTypeRows] = {
    {1, "alignOff"},
    {2, "b"},
    {6, "bMarg"},
    {7, "bOff"},
    {3, "begMarg"},
    {4, "begPad"},
    {5, "bendDist"},
    {8, "connDist"},
    {9, "ctrX"},
    {10, "ctrXOff"},
    {11, "ctrY"},
    {12, "ctrYOff"},
    {13, "diam"},
    {14, "endMarg"},
    {15, "endPad"},
    {16, "h"},
    {17, "hArH"},
    {18, "hOff"},
    {19, "l"},
    {20, "lMarg"},
    {21, "lOff"},
    {0, "none"},
    {22, "primFontSz"},
    {23, "pyraAcctRatio"},
    {24, "r"},
    {25, "rMarg"},
    {26, "rOff"},
    {27, "secFontSz"},
    {28, "secSibSp"},
    {29, "sibSp"},
    {30, "sp"},
    {31, "stemThick"},
    {32, "t"},
    {33, "tMarg"},
    {34, "tOff"},
    {38, "userA"},
    {39, "userB"},
    {40, "userC"},
    {41, "userD"},
    {42, "userE"},
    {43, "userF"},
    {44, "userG"},
    {45, "userH"},
    {46, "userI"},
    {47, "userJ"},
    {48, "userK"},
    {49, "userL"},
    {50, "userM"},
    {51, "userN"},
    {52, "userO"},
    {53, "userP"},
    {54, "userQ"},
    {55, "userR"},
    {56, "userS"},
    {57, "userT"},
    {58, "userU"},
    {59, "userV"},
    {60, "userW"},
    {61, "userX"},
    {62, "userY"},
    {63, "userZ"},
    {35, "w"},
    {36, "wArH"},
    {37, "wOff"},
};

// Null text and a word missing from the table both give the caller's fallback, so readers can pass
// an absent attribute straight in.
uint32_t Oa12DgmLookup(const char16_t* text, const UTXMLMAPENTRY* table, uint32_t rows,
                       uint32_t otherwise) {
  uint64_t id = 0;
  if (!text || UTXMLFindStringInMap(text, table, rows, &id) != 0) return otherwise;
  return static_cast<uint32_t>(id);
}

// The limits are tested before the cast because converting a NaN or an out-of-range double to
// int32_t is undefined in C++. 1e12 gives INT32_MAX, -2.7 gives -2.
int32_t Oa12DgmSaturate(double v) {
  if (isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);  // truncates toward zero
}

// Reads digits up to the first other character: "12pt" gives 12, while null, empty text or "x5"
// gives 0.
uint32_t Oa12DgmUnsigned(const char16_t* text, uint32_t units) {
  uint64_t v = 0;
  for (uint32_t i = 0; text && i < units && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    v = v * 10 + static_cast<uint32_t>(text[i] - u'0');
    // Tested after each digit, so v is at most UINT32_MAX before the next step and the 64-bit
    // product cannot overflow. "4294967296" gives UINT32_MAX.
    if (v > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(v);
}

// Gives the nested layout children of an entry, or null when its kind has none. Constraint and
// rule lists also give null: their records are lists, but not of Oa12DgmLayoutChild entries, and a
// tree walk must not enter them.
Oa12List* Oa12DgmChildList(const Oa12DgmLayoutChild* child) {
  if (!child->record) return nullptr;
  switch (child->kind) {
    case kOa12DgmChildChoose:
    case kOa12DgmChildElse:
      return &static_cast<Oa12DgmChoose*>(child->record)->children;
    case kOa12DgmChildForEach:
      return &static_cast<Oa12DgmForEach*>(child->record)->children;
    case kOa12DgmChildIf:
      return &static_cast<Oa12DgmIf*>(child->record)->children;
    case kOa12DgmChildLayoutNode:
      return &static_cast<Oa12DgmLayoutNode*>(child->record)->children;
    default:
      return nullptr;
  }
}
