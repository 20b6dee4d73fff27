#pragma once
// How a new engine gets its game services: with a data folder, the services module installs the
// device back end over the folder's database (canopy-services.sqlite), or over the services
// server that localGameServices/server in the services configuration names, or that the command
// line gave, or over the hosted cloud (ParseGameCloud) that localGameServices/cloud or --cloud
// names, its sign-ins kept in DATADIR/cloud-accounts. Without a data folder the game keeps the in-memory back end.

#include <string>

namespace GameServicesSetup {

/// A services server for the engines made from now on (canopy --services-url URL); "" goes back
/// to the configuration's choice.
void setServerUrl(const std::string& url);
const std::string& serverUrl();

/// A hosted cloud for the engines made from now on (canopy --cloud URL); "" goes back to the
/// configuration's choice.
void setCloudUrl(const std::string& url);
const std::string& cloudUrl();

} // namespace GameServicesSetup
