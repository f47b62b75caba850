// Temporary: the model class is being written.
