// textstyles.h: the list-style chain of presentation text. A paragraph of a
// shape takes what it lacks from the level of its own list style, then from
// the same level of the list styles of the placeholders it stands on (layout,
// then master), of the master's text style for its kind (title, body, other)
// and of the presentation's default text style; then from the default
// paragraph level (defPPr) of each in the same order. Its runs, fields and
// end-of-paragraph properties then take what they lack from the paragraph's
// default character properties.
#ifndef ZAVDUMP_TEXTSTYLES_H
#define ZAVDUMP_TEXTSTYLES_H

#include <string>

#include "oa12text.h"

// The master's text styles, by the kind of text they serve.
enum TextStyleKind { kTextTitle = 0, kTextBody = 1, kTextOther = 2, kTextStyleKinds = 3 };

// The master text style of a placeholder type ("obj" when the placeholder
// names none; ctrTitle reads as title): title for titles; other for the
// date, footer, header and slide-number placeholders; body for the rest.
TextStyleKind StyleKindOf(const std::u16string& placeholderType);

// The longest chain: the shape's own list style, its layout's and master's
// placeholders, the master's text style and the default text style.
constexpr int kTextStyleChainMax = 5;

// Completes every paragraph of body from the count styles of chain, first
// entry first (NULL entries are passed over).
void ApplyListStyles(Oa12TextBody* body, const Oa12ListStyle* const* chain, int count);

#endif
