// Once the document is loaded, the cloud sync checks the cloud copy and watches local changes.
import { startSync } from './sync';

export default function startCloudSync(): void {
  void startSync();
}
