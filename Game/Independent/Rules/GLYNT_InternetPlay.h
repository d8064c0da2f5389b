#pragma once
// The process-wide internet-play flag. It is set when the network starts, to the game's external-network
// setting, and keeps that value until the network stops. It selects predicted movement for every player (the
// client predicts, sends packages of commands, and the host replays and validates them); clear, each frame's
// command goes to the player's server half as it is and is applied at once.

bool IsInternetPlay();
void SetInternetPlay(bool bInternetPlay);
