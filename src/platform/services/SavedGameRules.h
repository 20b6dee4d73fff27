#pragma once
// How a saved game's versions from several devices are settled, the same for every kind of
// cloud (the data folder's database, the services server, any hosted back end): which commit
// is written, set aside or refused, which version an open keeps, and where the others go.
//
//  - A commit from the cloud's current revision becomes the next revision.
//  - A commit from an older revision (another device saved meanwhile) is kept beside the current
//    one; the next open settles them.
//  - A commit from a revision the cloud never had (a device that knew a cloud since reset or
//    replaced) is refused with ServicesStatus::Conflict (HTTP 409), so that nothing is accepted
//    and then silently dropped.
//  - An open settling versions keeps, by LongestPlaytime, the one played longest (the played
//    time grows with every save, so that is the newest progress), by MostRecentlySaved the one
//    committed last; the current one wins a tie. Every version not kept is written as another
//    saved game, NAME~other-N, that the player can pick from the saved-game selection; at most
//    maxOtherVersions per saved game, the oldest of them making room for a newer one.

#include "platform/services/GameServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SavedGameRules {

enum class CommitKind { Write, KeepBeside, Refuse };
CommitKind commitKind(int64_t baseRevision, int64_t currentRevision);
/// The refusal's line for a commit from a revision the cloud never had.
std::string neverHadMessage(const std::string& name, int64_t baseRevision, int64_t currentRevision);

/// One competing version as the rule sees it.
struct Candidate {
    int64_t playedMs = 0;
    int64_t modifiedMs = 0;
};
/// The index of the version an open keeps; candidates[0] is the current one when there is one.
size_t kept(const std::vector<Candidate>& candidates, ConflictPolicy policy);

constexpr int maxOtherVersions = 4;
constexpr const char* otherVersionMark = "~other-";
/// "MySaveGame~other-2" (n from 1 to maxOtherVersions), within the 100 characters of a name.
std::string otherVersionName(const std::string& name, int n);
/// True when `candidate` is one of otherVersionName(name, 1..maxOtherVersions).
bool isOtherVersionOf(const std::string& candidate, const std::string& name);
/// The description of a version set aside, so that the selection says what it is.
std::string otherVersionDescription(const std::string& description);

} // namespace SavedGameRules
