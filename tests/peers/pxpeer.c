/* Placeholder; replaced by the Paradox peer. */
int main(void) { return 0; }
