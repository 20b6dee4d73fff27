/*
 * Pure decisions about competing versions of a saved game: they read and write no store, so the
 * caller applies the result. commitKind sorts a commit by its base revision, kept picks the winner
 * among versions, and the other-version functions produce the name and description for a loser.
 */
#include "platform/services/SavedGameRules.h"

#include "platform/core/Log.h"
#include "platform/services/GameCloud.h"

namespace SavedGameRules {

CommitKind commitKind(int64_t baseRevision, int64_t currentRevision) {
    // At current revision 5, base 5 is written, base 3 is kept beside and base 6 is refused.
    if (baseRevision == currentRevision) return CommitKind::Write;
    return baseRevision < currentRevision ? CommitKind::KeepBeside : CommitKind::Refuse;
}

std::string neverHadMessage(const std::string& name, int64_t baseRevision, int64_t currentRevision) {
    return cat("saved game \"", name, "\" was committed from revision ", baseRevision,
               ", which this cloud never had (it is at revision ", currentRevision, "); open it again");
}

size_t kept(const std::vector<Candidate>& candidates, ConflictPolicy policy) {
    auto better = [policy](const Candidate& a, const Candidate& b) {
        if (policy == ConflictPolicy::LongestPlaytime && a.playedMs != b.playedMs) return a.playedMs > b.playedMs;
        return a.modifiedMs > b.modifiedMs;
    };
    // The comparison is strict, so a full tie leaves the lowest index, the current version. An
    // empty list also gives 0, so callers must pass at least one candidate before indexing.
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (better(candidates[i], candidates[best])) best = i;
    return best;
}

std::string otherVersionName(const std::string& name, int n) {
    std::string suffix = cat(otherVersionMark, n);
    // The name is cut, never the mark: "~other-1" takes 8 bytes, so a 95-byte name keeps its first
    // 92.
    size_t room = CloudLimits::maxSaveNameBytes - suffix.size();
    return name.substr(0, room) + suffix;
}

bool isOtherVersionOf(const std::string& candidate, const std::string& name) {
    for (int n = 1; n <= maxOtherVersions; ++n)
        if (candidate == otherVersionName(name, n)) return true;
    return false;
}

std::string otherVersionDescription(const std::string& description) {
    std::string text = "Other version: " + description;
    if (text.size() <= CloudLimits::maxDescriptionBytes) return text;
    // Cut on a character boundary: continuation bytes are 10xxxxxx.
    size_t end = CloudLimits::maxDescriptionBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace SavedGameRules
