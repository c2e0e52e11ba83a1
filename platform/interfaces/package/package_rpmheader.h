// What the .rpm reader's parts share: an rpm header they own and the tag
// data they take from it.
#pragma once

#include <rpm/header.h>
#include <rpm/rpmtd.h>

#include <memory>

namespace interfaces::detail {

struct HeaderFree {
    void operator()(headerToken_s *h) const { headerFree(h); }
};
using HeaderPtr = std::unique_ptr<headerToken_s, HeaderFree>;

struct TagData {
    TagData() : td(rpmtdNew()) {}
    ~TagData() { rpmtdFree(td); }
    TagData(const TagData &) = delete;
    TagData &operator=(const TagData &) = delete;
    rpmtd td;
};

} // namespace interfaces::detail
