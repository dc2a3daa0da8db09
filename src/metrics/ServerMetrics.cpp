/*
 * Registers the server's metrics at construction and keeps references to them, so that code can
 * count directly while the registry renders them.
 */
#include "metrics/ServerMetrics.h"

// In seconds, from 0.1 ms to 1 s; slower relays fall into the extra last bucket. Keep new bounds
// in increasing order, or Histogram throws.
std::vector<double> ServerMetrics::LatencyBounds() {
    return {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1};
}

// The initialisers call registry_, so it must be declared before these references.
ServerMetrics::ServerMetrics()
    : matchesRunning(registry_.AddGauge("tolvena_matches_running", "Matches being played.")),
      playersWaiting(
          registry_.AddGauge("tolvena_players_waiting", "Players waiting for an opponent.")),
      movesRelayed(registry_.AddCounter("tolvena_moves_relayed_total",
                                        "Moves checked and relayed to the opponent.")),
      refusals(registry_.AddLabelledCounter(
          "tolvena_refusals_total", "Connections and messages refused, by reason.", "reason")),
      relayLatency(registry_.AddHistogram("tolvena_relay_latency_seconds",
                                          "Time from a move's arrival to its relay, in seconds.",
                                          LatencyBounds())),
      databaseQueueDepth(registry_.AddGauge(
          "tolvena_database_queue_depth", "Match results waiting to be written to the database.")) {
}
