/* oa12.h: the DrawingML interface of zavfut in one include. */
#ifndef OA12_H
#define OA12_H

#include "oa12base.h"
#include "oa12color.h"
#include "oa12diagram.h"
#include "oa12fill.h"
#include "oa12host.h"
#include "oa12line.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12table.h"
#include "oa12tags.h"
#include "oa12text.h"
#include "oa12theme.h"

#endif /* OA12_H */
