// Turns a hard-wrapped plain-text document into the lines the document
// viewer shows: wrapped lines are joined into paragraphs, so the text flows
// with the window's width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zirk {

// Paragraph flow. A line starts a new paragraph when it is empty, or when
// its trimmed text begins with "-", "*" or "COPYRIGHT" (any case); each
// empty line gives one empty viewer line. Other lines join the pending
// paragraph trimmed, after one blank; a paragraph's first line keeps its
// leading blanks.
std::vector<std::string> FlowDocument(const std::vector<std::string>& lines);

// The viewer's text for a file's bytes: the flowed lines joined by CR LF.
std::string FlowDocumentText(std::string_view bytes);

}  // namespace zirk
