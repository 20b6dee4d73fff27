#pragma once
// The game's fixed strings: advert unit ids and store links. Their values are configuration
// ("constants" in config/services.json), taken in when the engine starts; a missing one stays
// empty, so no advert slot is requested and no link is opened.

#include <string>

class CONSTANTS {
public:
    static inline std::string AdmobInterstitialId_Android1;
    static inline std::string AdmobInterstitialId_Android2;
    static inline std::string AdmobInterstitialId_Android3;
    static inline std::string AdmobRewardVideoId_Android;
    static inline std::string RateUsLink;  // the game's own store page
    static inline std::string MoreAppLink; // the developer's page in the store

    /// Takes every value from the services configuration.
    static void load();
};
