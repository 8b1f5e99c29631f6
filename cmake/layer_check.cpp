// layer_check.cpp -- the empty program each layer of the game is linked into whole:
// if a layer calls into one above it, this link fails and names the call.
int main() { return 0; }
