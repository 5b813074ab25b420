// Page model of the settings page.
import { expect, type Download, type Page } from '@playwright/test';
import type { ShellPage } from './shell';

export class SettingsPage {
  constructor(
    readonly page: Page,
    readonly shell: ShellPage,
  ) {}

  async open(): Promise<void> {
    await this.shell.go('settings');
    await expect(this.page.getByRole('heading', { name: 'Einstellungen', level: 1 })).toBeVisible();
  }

  /** Exports the backup and returns the downloaded file's name and text. */
  async exportBackup(): Promise<{ name: string; text: string }> {
    const [download] = await Promise.all([
      this.page.waitForEvent('download'),
      this.page.getByRole('button', { name: 'Backup exportieren' }).click(),
    ]);
    return { name: download.suggestedFilename(), text: await readDownload(download) };
  }

  /** Chooses a file with the given text for "Backup wiederherstellen" and answers the question. */
  async restoreBackup(text: string, confirm = true): Promise<void> {
    const [chooser] = await Promise.all([
      this.page.waitForEvent('filechooser'),
      this.page.getByRole('button', { name: 'Backup wiederherstellen', exact: true }).click(),
    ]);
    await chooser.setFiles({ name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(text, 'utf8') });
    const question = this.shell.dialog('Backup wiederherstellen?');
    await expect(question).toBeVisible();
    await question.getByRole('button', { name: confirm ? 'Wiederherstellen' : 'Abbrechen' }).click();
  }

  async deleteAll(): Promise<void> {
    await this.page.getByRole('button', { name: 'Alle Daten löschen' }).click();
    await this.shell.dialog('Alles löschen?').getByRole('button', { name: 'Alles löschen' }).click();
  }
}

async function readDownload(download: Download): Promise<string> {
  const stream = await download.createReadStream();
  const chunks: Buffer[] = [];
  for await (const chunk of stream) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString('utf8');
}
