/*
 * Passes the command line to runApp and returns its result.
 */
#include "app/app.h"

int main(int argc, char** argv) { return tk::runApp(argc, argv); }
