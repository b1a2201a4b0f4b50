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
#include <vector>

#include "oa12text.h"

// The master's text styles, by the kind of text they serve.
enum TextStyleKind { kTextTitle = 0, kTextBody = 1, kTextOther = 2, kTextStyleKinds = 3 };

// The master text style of a placeholder type ("obj" when the placeholder
// names none; ctrTitle reads as title): title for titles; other for the
// date, footer, header and slide-number placeholders; body for the rest.
TextStyleKind StyleKindOf(const std::u16string& placeholderType);

// Completes every paragraph of body from chain, first entry first (NULL
// entries are passed over).
void ApplyListStyles(Oa12TextBody* body, const std::vector<const Oa12ListStyle*>& chain);

#endif
