#pragma once
// The coin balance is shown in several places at once: the start menu's coin display, the level
// map's, the coin shop's header and the upgrade screen's. Whatever changes the balance (a
// purchase, offerwall credits, a rewarded video, a cloud restore) calls showBalance() so that
// every one of them, open or waiting under a panel, reads the same.

namespace CoinLabels {
/// Writes PlayerManeger::TotalCoins into every balance label of the loaded scenes.
void showBalance();
} // namespace CoinLabels
