// main.cpp: start-up, options and the main loop.
int main() { return 0; }
