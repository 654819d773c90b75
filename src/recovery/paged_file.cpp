#include "recovery/paged_file.h"

#include <algorithm>
#include <optional>

namespace dorvane {

namespace {
// Bytes read past each page, so that the runs starting near its end are judged without
// another read.
constexpr std::size_t kTailBytes = 64;

// How many bytes to read for the page at start: the page and its tail, as far as the file
// goes.
std::size_t ReadLength(std::int64_t start, std::int64_t end, std::size_t pageBytes) {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(
        end - start, 0, static_cast<std::int64_t>(pageBytes + kTailBytes)));
}

// A page's list of runs stays small whatever the page holds: a crafted page could hold a
// run that matters every few bytes, and then is listed a part at a time.
constexpr std::size_t kMostRunsListed = 4096;

// Lists the runs of the page at start, from offset on; read: the bytes read for the page,
// page and tail. Returns where the list ends.
std::int64_t ListRuns(std::span<const std::uint8_t> read, std::int64_t start, std::int64_t offset,
                      std::size_t pageBytes, std::vector<ZeroRun>& runs) {
    runs.clear();
    // A read shorter than asked for ends where the file ends.
    const std::size_t to =
        ListZeroRuns(read, start, static_cast<std::size_t>(offset - start), pageBytes,
                     read.size() < pageBytes + kTailBytes, kMostRunsListed, runs);
    return start + static_cast<std::int64_t>(to);
}
}  // namespace

PagedFile::PagedFile(platform::ReadOnlyFile& file, std::int64_t size, std::size_t pageBytes)
    : file_(file),
      end_(std::max<std::int64_t>(size, 0)),
      pageBytes_(std::max<std::size_t>(pageBytes, 1)),
      pages_(kPageCount) {}

PagedFile::Page& PagedFile::Load(std::int64_t index) {
    ++uses_;
    Page* victim = &pages_.front();
    for (Page& page : pages_) {
        if (page.Index == index) {
            page.LastUse = uses_;
            return page;
        }
        if (page.LastUse < victim->LastUse) victim = &page;
    }
    const std::int64_t start = index * static_cast<std::int64_t>(pageBytes_);
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(pageBytes_), std::max<std::int64_t>(end_ - start, 0)));
    victim->Index = -1;
    const std::size_t length = ReadLength(start, end_, pageBytes_);
    // A small file needs no more than its own size.
    if (victim->Bytes.size() < length) victim->Bytes.resize(length);
    victim->Read =
        file_.ReadAt(static_cast<std::uint64_t>(start), std::span(victim->Bytes.data(), length));
    victim->ListedFrom = start;
    victim->ListedTo = start;
    victim->Index = index;
    victim->LastUse = uses_;
    victim->Length = std::min(victim->Read, wanted);
    // A short read means the file was shortened after we opened it: it ends here now,
    // also for the page used last.
    if (victim->Length < wanted) {
        end_ = start + static_cast<std::int64_t>(victim->Length);
        recentLength_ = 0;
    }
    return *victim;
}

PagedFile::Runs PagedFile::RunsFrom(std::int64_t offset) {
    static const std::vector<ZeroRun> none;
    const auto bytes = From(offset);
    if (bytes.empty()) return {&none, offset};
    Page& page = *recentPage_;
    if (offset < page.ListedFrom || offset >= page.ListedTo) {
        const std::int64_t start = page.Index * static_cast<std::int64_t>(pageBytes_);
        page.ListedFrom = offset;
        page.ListedTo = offset;
        page.ListedTo =
            ListRuns(std::span(page.Bytes.data(), page.Read), start, offset, pageBytes_, page.Runs);
    }
    // The page may hold bytes past an end found since it was read.
    return {&page.Runs, std::min(page.ListedTo, offset + static_cast<std::int64_t>(bytes.size()))};
}

std::span<const std::uint8_t> PagedFile::FromAnotherPage(std::int64_t offset) {
    if (offset < 0 || offset >= end_) return {};
    const std::int64_t index = offset / static_cast<std::int64_t>(pageBytes_);
    Page& page = Load(index);
    recentPage_ = &page;
    const std::int64_t start = index * static_cast<std::int64_t>(pageBytes_);
    // The page may hold bytes past an end found since it was read.
    const std::int64_t length = std::min(static_cast<std::int64_t>(page.Length), end_ - start);
    recentStart_ = start;
    recentBytes_ = page.Bytes.data();
    recentLength_ = static_cast<std::size_t>(std::max<std::int64_t>(length, 0));
    const std::int64_t at = offset - start;
    if (at >= length) return {};
    return {recentBytes_ + at, static_cast<std::size_t>(length - at)};
}

bool PagedFile::Matches(std::int64_t offset, std::string_view text) {
    const auto bytes = From(offset);
    if (bytes.size() >= text.size()) {
        return std::equal(text.begin(), text.end(), bytes.begin(),
                          [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    }
    // Across the edge of a page.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!ByteIs(offset + static_cast<std::int64_t>(i), static_cast<std::uint8_t>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::uint32_t> PagedFile::WordAcrossPages(std::int64_t offset) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = From(offset + i);
        if (byte.empty()) return std::nullopt;
        word |= static_cast<std::uint32_t>(byte[0]) << (8 * i);
    }
    return word;
}

}  // namespace dorvane
