// The ads, consent and sharing settings of one game: a settings record in the packed resources
// (Resources/AdsIapSettings.json by default), named by `DataManager`'s authored field "adsSettings".
// Fields left out of the file keep the defaults below.
#pragma once
#include <string>

struct AdsIapSettings {
    bool videoAds = false;                   // the ads SDK's videos are used
    std::string videoAdsAndroidId;           // the ads SDK's game identifier, given at start-up
    bool adMob = false;                      // a second ad network is configured instead of the SDK
    bool adMobBanner = false;                // space is reserved for a banner
    bool bannerOnTop = false;                // the banner sits at the top
    bool nonpersonalizedAds = false;         // set at every start-up from the preference "gdpr"
    bool GDPRconsent = false;                // consent handling is on
    bool consentOnStart = true;              // the consent dialog is shown at first start
    bool gdprButton = true;                  // the consent settings button is shown
    bool googlePlaySaves = false;            // the cloud-save button is shown in the main menu
    int coinsAdReward = 100;                 // coins for watching a rewarded video
    int showAdAfterLevel = 0;                // a video between levels every this many levels; 0 = never
    std::string delayBetweenAds = "00:00:10";  // minimum time between videos, [days.]hours:minutes:seconds
    bool sharing = false;                    // the share option is offered

    // The packed resource read when "adsSettings" names none.
    static constexpr const char* kDefaultResourcePath = "AdsIapSettings";

    template <class IO>
    void fields(IO& io) {
        io("videoAds", videoAds);
        io("videoAdsAndroidId", videoAdsAndroidId);
        io("adMob", adMob);
        io("adMobBanner", adMobBanner);
        io("bannerOnTop", bannerOnTop);
        io("nonpersonalizedAds", nonpersonalizedAds);
        io("GDPRconsent", GDPRconsent);
        io("consentOnStart", consentOnStart);
        io("gdprButton", gdprButton);
        io("googlePlaySaves", googlePlaySaves);
        io("coinsAdReward", coinsAdReward);
        io("showAdAfterLevel", showAdAfterLevel);
        io("delayBetweenAds", delayBetweenAds);
        io("sharing", sharing);
    }
};
