// A library that needs the middle one and, directly too, the leaf.
int lumarin_order_leaf(void);
int lumarin_order_middle(void);
int lumarin_order_root(void) { return lumarin_order_middle() + lumarin_order_leaf(); }
