#pragma once
// Copies the stored progress to the saved game "MySaveGame" and back. Saving packs the settings
// store into one SaveData record; loading writes a record back into the store, which the game
// takes over the next time the game scene loads. Sign-in is the leaderboard manager's: these
// operations do not sign in by themselves.
//
// Faults of the old save flow are mended here. A record is written to the store only once it has
// decoded whole and every value it would write lies in its key's range, and then in one
// transaction; any other record writes nothing. And the played time saved
// with each version grows (the previous total plus the time played since), where it used to
// wrap at 60 minutes, so that keeping the longest played version keeps the newest progress.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/services/GameServices.h"
#include "services/SaveData.h"

#include <functional>
#include <string>
#include <vector>

class Text;

class CloudSaver : public Component {
public:
    static constexpr const char* saveName = "MySaveGame";
    static constexpr double statusSeconds = 1.5; // scaled time the status label stays after an open
    static constexpr int maxStarEntries = 1000;  // a stored "Unlocked_Level" above this is bad data

    bool userSignedIn = false; // set by CallbackSignInUser on success
    SavedGame currentGame;     // the saved game last opened
    Ref<Text> Status;          // shows "Saving.." or "Loading.." and then the outcome (below)
    static constexpr const char* savedText = "Saved";        // the cloud has the save
    static constexpr const char* queuedText = "Saved here, sends later"; // kept on this device
    static constexpr const char* notSavedText = "Not saved";
    static constexpr const char* loadedText = "Loaded";      // a record was accepted and restored
    static constexpr const char* notLoadedText = "Not loaded";
    static constexpr const char* nothingSavedText = "No saved game yet";
    static inline Ref<CloudSaver> singleton;

    void start() override;
    void onDestroy() override;

    /// Button: copies the stored progress to the cloud save.
    void SaveGame();
    /// Button: restores the cloud save into the settings store.
    void LoadGame();
    /// Restores the saved game of that name (a pick from the selection screen).
    void LoadNamed(const std::string& name);
    /// Button: the service's saved-game selection screen; the one picked is loaded.
    void ShowSelectUI();
    /// Sign-in goes through LeaderBoardManager; this one does nothing.
    void SignInUser();
    void CallbackSignInUser(bool success);
    /// Opens a saved game with automatic conflict resolution keeping the longest played version.
    void ReadSaveGame(const std::string& filename, std::function<void(ServicesStatus, SavedGame)> callback);
    /// Commits bytes, with the played time grown by the time played since and the save's date.
    void WriteSaveGame(const SavedGame& game, std::vector<uint8_t> savedData,
                       std::function<void(ServicesStatus, SavedGameMetadata)> callback);
    /// Loads the saved game picked on the selection screen.
    void OnSavedGameSelected(ServicesStatus status, const SavedGameMetadata& game);

    /// The record SaveGame sends, built from the settings store.
    static SaveData Collect();
    /// Writes a decoded record into the settings store in one transaction, each key under its
    /// condition. False, with `why` naming the field, the value and its range, and the store
    /// untouched, when any value that would be written lies outside its range.
    static bool Restore(const SaveData& data, std::string& why);
    /// Decodes and restores; false (logged, naming `source`, and the store untouched) when the
    /// bytes are not a whole SaveData or a value is out of range.
    static bool RestoreBytes(const std::vector<uint8_t>& bytes, const std::string& source);
    /// The played time to save: previous + time played since, at least one second more, never wrapping.
    static int64_t NextPlayedTime(int64_t previousMs, double secondsSince);
    /// Levels with a star count (the level map's), or -1 while no level controller has them.
    static int LevelCount();
    /// Counts the time played from now on, as at the start of a run (a new engine, a test).
    static void resetPlayedClock() { lastSaveRealtime = Time::realtimeSinceStartup(); }

private:
    void showStatus(const char* text);
    // Shows how an operation ended, for statusSeconds.
    void showOutcome(const char* text);
    // Moves the start of the time played since the last save forward to `realtime`.
    static void savedSince(double realtime);
    RoutineHandle statusRoutine{};
    Routine statusTimer();
    // Unscaled seconds at the last save; the time played since is counted from here.
    static inline double lastSaveRealtime = 0;
};
