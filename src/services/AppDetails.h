#pragma once
// Values the remote configuration sets; until it is fetched, the registered defaults.

class AppDetails {
public:
    static inline bool isFreecoinsEnable = false; // shows the free-coin reward buttons
};
