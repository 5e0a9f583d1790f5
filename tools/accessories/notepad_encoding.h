// The characters of a notepad file. The editor holds code page 437, as DOS text files are
// written; text files from Linux programs are UTF-8. The rule, applied when a file is loaded:
// a file that is valid UTF-8, holds at least one character beyond ASCII, and whose every such
// character has a code page 437 form (128-255) is UTF-8: it is shown decoded and written back
// in UTF-8. Any other file (plain ASCII, code page 437 bytes that are not UTF-8, UTF-8 with a
// character code page 437 lacks) is shown and written byte for byte. Either way a file that is
// saved unchanged gets back the bytes it had.
#pragma once

#include <string>
#include <string_view>

namespace accessories {

enum class FileEncoding { kBytes, kUtf8 };

struct DecodedText {
  std::string text;  // code page 437
  FileEncoding encoding = FileEncoding::kBytes;
};

// The file's bytes as the editor's text, by the rule above.
DecodedText DecodeFileText(std::string bytes);
// The editor's text as the file's bytes: for kUtf8 each byte from 128 up becomes its UTF-8
// form; for kBytes the text as it is.
std::string EncodeFileText(std::string text, FileEncoding encoding);

}  // namespace accessories
