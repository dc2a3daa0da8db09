#pragma once

#include <string>
#include <vector>

#include "metrics/MetricsRegistry.h"

// What the game server reports. Every member may be changed from any thread.
//
//   tolvena_matches_running            gauge      matches being played
//   tolvena_players_waiting            gauge      players waiting for an opponent
//   tolvena_moves_relayed_total        counter    moves checked and relayed to the opponent
//   tolvena_refusals_total{reason=""}  counter    connections and messages refused, by reason
//   tolvena_relay_latency_seconds      histogram  from a move's arrival to its relay
//   tolvena_database_queue_depth       gauge      match results waiting for the database
class ServerMetrics {
    // First: the references below point into it.
    MetricsRegistry registry_;

  public:
    ServerMetrics();
    ServerMetrics(const ServerMetrics&) = delete;
    ServerMetrics& operator=(const ServerMetrics&) = delete;

    Gauge& matchesRunning;
    Gauge& playersWaiting;
    Counter& movesRelayed;
    LabelledCounter& refusals;
    Histogram& relayLatency;
    Gauge& databaseQueueDepth;

    // The relay latency's buckets, in seconds.
    static std::vector<double> LatencyBounds();

    std::string Render() const { return registry_.Render(); }
};
