// PointerList: every change of length allocates an array of exactly the new
// length and copies the references across in order.

template <class T>
PointerList<T>::~PointerList() {
    delete[] items;
}

template <class T>
void PointerList<T>::Resize(int32_t n) {
    Pointer<T>* resized = n > 0 ? new Pointer<T>[n] : nullptr;
    const int32_t kept = n < count ? n : count;
    for (int32_t i = 0; i < kept; ++i) resized[i] = items[i];
    // Detach first: dropping the old references may destroy elements.
    Pointer<T>* old = items;
    items = resized;
    count = n;
    delete[] old;
}

template <class T>
bool PointerList<T>::SetAt(int32_t index, Pointer<T> element) {
    if (index < 0) return false;
    if (index >= count) Resize(index + 1);
    items[index] = element;
    return true;
}

template <class T>
int32_t PointerList<T>::Add(Pointer<T> element) {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i].IsNull()) {
            items[i] = element;
            return i;
        }
    }
    SetAt(count, element);
    return count - 1;
}

template <class T>
Pointer<T> PointerList<T>::RemoveAt(int32_t index) {
    Pointer<T> removed = items[index];
    for (int32_t j = index; j < count - 1; ++j) items[j] = items[j + 1];
    Resize(count - 1);
    return removed;
}

template <class T>
int32_t PointerList<T>::RemoveAll(Pointer<T> element) {
    int32_t removed = 0;
    int32_t j = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i].Get() == element.Get()) {
            ++removed;
            continue;
        }
        if (j != i) items[j] = items[i];
        ++j;
    }
    if (removed > 0) Resize(j);
    return removed;
}

template <class T>
void PointerList<T>::Clear() {
    Pointer<T>* old = items;
    items = nullptr;
    count = 0;
    delete[] old;
}

template <class T>
void PointerList<T>::Push(Pointer<T> element) {
    Add(element);
}

template <class T>
Pointer<T> PointerList<T>::Pop() {
    if (count == 0) return Pointer<T>();
    Pointer<T> last = items[count - 1];
    Resize(count - 1);
    return last;
}

template <class T>
Pointer<T> PointerList<T>::Top() {
    if (count == 0) return Pointer<T>();
    return items[count - 1];
}
