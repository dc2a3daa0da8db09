#pragma once

#include <cstdint>
#include <string>

class DeploymentConfig;

// Connection settings of the online match. The port is fixed by the protocol; the server's
// address and the connection key come from the deployment configuration and must match the
// server's. The key is a secret: never log or show it.
struct Config {
    static constexpr std::int32_t Serveur_Port = 15500;

    std::string Serv_name = "Tolvena";
    std::string Serv_Address = "127.0.0.1";
    std::int32_t Serv_Port = Serveur_Port;
    std::string Serv_Key;

    // The server's name, address, port and key from the deployment settings.
    static Config FromDeployment(const DeploymentConfig& deployment);
};
