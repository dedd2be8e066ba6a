// A library that needs nothing but the C library.
int lumarin_order_leaf(void) { return 1; }
