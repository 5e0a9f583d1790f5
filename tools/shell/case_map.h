// Upper-casing of code page 437 texts as kirvatls compares them (switch names, passwords):
// a-z become A-Z; characters from 128 up go through the country case map of the DOS layer.
#pragma once

#include <string>

namespace kirva::shell {

char UpperCaseChar(char c);
std::string UpperCaseText(std::string text);

}  // namespace kirva::shell
