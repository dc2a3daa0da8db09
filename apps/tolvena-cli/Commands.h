#pragma once

// One entry point per tolvena-cli command. Each gets the arguments after the program name,
// so argv[0] is the command's own name. Returns the process exit status: 0 on success, 2 for
// bad usage or input.
int RunEvalCommand(int argc, char** argv);
int RunCpuCommand(int argc, char** argv);
int RunSimCommand(int argc, char** argv);
int RunBotCommand(int argc, char** argv);
int RunRatingsCommand(int argc, char** argv);
