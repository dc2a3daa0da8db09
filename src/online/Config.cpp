/*
 * Copies the deployment's name, address, port and key over a fresh Config's defaults, empty values
 * included.
 */
#include "online/Config.h"

#include "platform/DeploymentConfig.h"

Config Config::FromDeployment(const DeploymentConfig& deployment) {
    Config config;
    config.Serv_name = deployment.serverName;
    config.Serv_Address = deployment.serverAddress;
    config.Serv_Port = deployment.serverPort;
    config.Serv_Key = deployment.connectionKey;
    return config;
}
