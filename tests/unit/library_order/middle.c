// A library that needs the leaf.
int lumarin_order_leaf(void);
int lumarin_order_middle(void) { return lumarin_order_leaf() + 1; }
