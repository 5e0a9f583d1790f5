// The temporary B-tree's pages in one DOS file: page p at byte p * 2048, a page beyond the end
// reading as zeros.
#pragma once

#include <memory>
#include <string>

#include "convert/storage/temporary_index/temporary_btree.h"

namespace kirva::storage {

// A page file created anew (an old file is truncated); none when it cannot be created.
std::unique_ptr<PageDevice> CreatePageFile(const std::string& name);

}  // namespace kirva::storage
