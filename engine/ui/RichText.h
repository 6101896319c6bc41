// Rich text: <color=name|#RRGGBB[AA]>…</color>, <size=N|N%>…</size>, <b>, <i> and line breaks
// parsed into runs. Tags nest; an unknown or unmatched tag stays as literal text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace vorn {

struct TextRun {
    std::string text;  // no line breaks inside a run
    Color color;
    float size;  // pixels
    bool bold = false;
    bool italic = false;
    bool lineBreakAfter = false;
    bool colored = false;  // inside a <color> tag; other runs take the label's colour when drawn
};

std::vector<TextRun> ParseRichText(std::string_view text, const Color& baseColor, float baseSize, bool richText = true);
// Text without tags (what a reader sees).
std::string StripRichText(std::string_view text);

}  // namespace vorn
