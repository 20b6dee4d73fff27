#pragma once
// Values the remote configuration sets; until it is fetched, the registered defaults. The two
// cross-promotion texts start as the defaults in config/services.json ("crossPromotion/entry"
// and "/exit"), taken in when the engine starts.

#include <string>

class AppDetails {
public:
    static inline int Coins_value = 0;
    static inline bool IsEntryAd = true; // "entry_Ads": switches both cross-promotion panels
    static inline std::string MainURL;
    static inline std::string ExitCrossPromotionData;  // JSON of the exit panel
    static inline std::string EntryCrossPromotionData; // JSON of the entry panel
    static inline int LevelCompleteCoins = 0, LevelFailedCoins = 0;
    static inline std::string StoreData;
    static inline float Reward_Timer = 0;
    static inline std::string InterstitialAdNetworkPriority = "1,5,2"; // network numbers, asked in order
    static inline std::string RewardedNetworkPriority = "1,5,2";
    static inline int RewaredVideoAdReward = 0;
    static inline bool isFreecoinsEnable = false; // shows the free-coin reward buttons

    /// The entry panel's default JSON, from the services configuration.
    static std::string entryDefault();
    /// The exit panel's default JSON, from the services configuration.
    static std::string exitDefault();
    /// Every field back to its initial value (a new run).
    static void resetToDefaults();
};
